// AveragingOverview: a composite that follows its operands: the mean of
// their positions (AVERAGE MEAN) or the centre of the box that encloses
// them (the default), their mean heading and pitch, and a scale that
// frames the box.  It starts hidden and draws a wire cube at its pose.
#ifndef KV_SCENE_AVERAGINGOVERVIEW_H
#define KV_SCENE_AVERAGINGOVERVIEW_H

#include <string>

#include "scene/CompositeObject.h"

class AveragingOverview : public CompositeObject {
public:
    AveragingOverview();

    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    const char* RelationshipClass() const override { return "AveragingOverview"; }

    int AddOperand(PosableStateBase* operand) override;
    // TRACKING letters, AVERAGE MEAN|MIN_MAX; the rest as the composite.
    int HandleKeyword(int index, char** fields) override;
    void OnStateChanged(PosableStateBase* changed, PoseMask mask) override;
    void DrawInteractive(float factor, const DrawContext& context) override;

    bool Mean() const { return mean; }
    float Radius() const { return radius; }
    float BoxMaximum(int axis) const { return maximum[axis].value; }
    const PosableStateBase* MinimumHolder(int axis) const { return minimum[axis].holder; }
    const PosableStateBase* MaximumHolder(int axis) const { return maximum[axis].holder; }
    // The TRACKING letters that give reverseMask back when read.
    static std::string TrackingLetters(PoseMask mask);
    static PoseMask TrackingMask(const char* letters);

protected:
    int WriteKindKeywords(FILE* out) override;
    void OperandRemoved(PosableStateBase* operand) override;
    // The mean, the box and the scale from every operand afresh.
    void DerivePose() override;

private:
    struct Side {
        const PosableStateBase* holder = nullptr;
        float value = 0.0f;
    };
    // Brings the box up to date after state moved, was added or was removed.
    void UpdateBox(PosableStateBase* changed, bool removed);
    // One side of one axis; smaller says which way is outward.
    void UpdateSide(Side& side, int axis, PosableStateBase* changed, bool removed, bool smaller);
    // Searches the side again over the operands (and the own state first
    // when position is not tracked).
    void SearchSide(Side& side, int axis, bool smaller);
    void AveragePosition();
    void AverageOrientation(PoseMask tracked);

    bool mean = false;
    Side minimum[3], maximum[3];
    float radius = 1.0f;
    bool busy = false;
};

#endif
