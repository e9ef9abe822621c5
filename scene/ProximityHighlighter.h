// ProximityHighlighter: a composite that watches for the closest pair of
// its operands, sits between them (or stays put, with tracking off), and
// tells the user-interface script when the pair comes near (InProximity),
// very near (InCloseProximity) and goes apart again (OutOfCloseProximity,
// OutOfProximity).  It draws a wire cube about the pair while they are near.
#ifndef KV_SCENE_PROXIMITYHIGHLIGHTER_H
#define KV_SCENE_PROXIMITYHIGHLIGHTER_H

#include <vector>

#include "scene/CompositeObject.h"

class ProximityHighlighter : public CompositeObject {
public:
    enum State { Outside = 0, InProximity = 1, InCloseProximity = 2 };

    ProximityHighlighter();

    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    const char* RelationshipClass() const override { return "ProximityHighlighter"; }

    int AddOperand(PosableStateBase* operand) override;
    // THRESHOLD t, TRACKING ON|OFF; the rest as the composite has them.
    int HandleKeyword(int index, char** fields) override;
    // A moved operand: its distances, the closest pair, the highlight.
    void OnStateChanged(PosableStateBase* changed, PoseMask mask) override;
    void DrawInteractive(float factor, const DrawContext& context) override;

    bool Tracking() const { return (reverseMask & 0x1500) != 0; }
    int ProximityState() const { return proximityState; }
    float Radius() const { return radius; }
    // The closest pair's operand indices (-1 when there is none) and distance.
    int ClosestFirst() const { return closestFirst; }
    int ClosestSecond() const { return closestSecond; }

protected:
    int WriteKindKeywords(FILE* out) override;
    void OperandRemoved(PosableStateBase* operand) override;
    void DerivePose() override;

private:
    // Sizes the matrix for the operands (in steps of 5); true when it grew.
    bool FitMatrix();
    // Distance between operands i and j; < 0 when one has no position.
    float Measure(int i, int j) const;
    float& Cell(int i, int j) { return matrix[size_t(i) * size_t(matrixSize) + size_t(j)]; }
    // Every pair measured again, then the nearest partners.
    void ComputeAll();
    // The distances of operand i measured again, then the nearest partners.
    void ComputeOperand(int i);
    // Each operand's nearest later partner and the closest pair.
    void FindClosest();
    // The highlight after the distances changed: UpdateHighlight while a
    // pair counts, else out of proximity when the pair was near.
    void Refresh();
    // Moves the own state, sets the scale, and steps the proximity state.
    void UpdateHighlight();
    // A pair that went beyond every distance that counts, in one step:
    // outside, with the going-apart event for the pair last highlighted.
    void LeaveProximity();
    // Posts code with the pair last highlighted.
    void Post(uint32_t code);

    float threshold = 60.0f;
    std::vector<float> matrix;  // matrixSize x matrixSize, i < j used
    int matrixSize = 0;
    std::vector<int> nearest;   // per operand, -1 for none
    std::vector<float> nearestDistance;
    int closestFirst = -1, closestSecond = -1;
    float closestDistance = 0.0f;
    float radius = 1.0f;
    int proximityState = Outside;
    // The operand states of the pair last highlighted: the going-apart
    // event names those still operands when no pair counts any more.
    PosableStateBase* highlighted[2] = {nullptr, nullptr};
};

#endif
