// CompositeObject: a scene object whose own pose is derived from the poses
// of other pose states, its operands.  It is at once an Object (read from a
// keyword file, listed, drawn, told commands) and a relationship, so the
// relationship manager tells it whenever an operand moves.  The file holds
// the header, the kind's keywords (N_RECORDS first), LOCAL_ORIGIN, and then
// one operand name per line.
#ifndef KV_SCENE_COMPOSITEOBJECT_H
#define KV_SCENE_COMPOSITEOBJECT_H

#include <cstdio>
#include <string>
#include <vector>

#include "scene/Object.h"
#include "pose/PosableStateRelationship.h"

class CompositeObject : public PosableStateRelationship, public Object {
public:
    // N_RECORDS above this is refused: it would size the operand table.
    static constexpr int kMaxRecords = 100000;

    CompositeObject(PoseMask forwardMask, PoseMask reverseMask);
    // Leaves the rows of every operand, then the registry.
    ~CompositeObject() override;

    // Appends an operand (the own state and null are refused: 0); answers
    // the operand count.
    virtual int AddOperand(PosableStateBase* operand);
    // Takes out every occurrence of operand (null and the own state: nothing).
    virtual void RemoveOperand(PosableStateBase* operand);

    // The relationship's operations.
    void AddState(PosableStateBase* s) override { AddOperand(s); }
    void RemoveState(PosableStateBase* s) override;
    void ReplaceState(PosableStateBase* oldState, PosableStateBase* newState) override;
    int CountStates() override { return participantCount; }
    PoseMask EffectiveMask(PoseMask mask) override;
    // 1-based operands (-1 means 1); null outside.
    PosableStateBase* GetSource(int index) override;
    // The own state for 0 or -1.
    PosableStateBase* GetTarget(int index) override;

    // The object's operations.
    // Placed as any object, then posed from the operands again: the pose a
    // composite derives is in scene coordinates, and placing it by its
    // GeoRef alone would lose the pose computed while loading.
    void SetGeoRefOrigin(const double origin[3]) override;
    int HandleKeyword(int index, char** fields) override;
    // The header, then the operand names (see the class comment).
    int Load(FILE* stream) override;
    // Header, the kind's keywords, LOCAL_ORIGIN and the operand names.
    int Write(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    void Explain(const uint32_t* hits, int hitCount) override;

    int OperandCount() const { return int(operands.size()); }
    PoseMask ReverseMask() const { return reverseMask; }

protected:
    // The kind's keyword lines after N_RECORDS; 0, or 1 on a write error.
    virtual int WriteKindKeywords(FILE* out) = 0;
    // After an operand left (it may be dying: do not read it).
    virtual void OperandRemoved(PosableStateBase* operand) { (void)operand; }
    // The full computation of the own pose from the operands; after a load
    // added them and after the scene placed the composite.
    virtual void DerivePose() {}
    // A wire cube of half-size halfSize about centre, in scene coordinates
    // (context's), unlit.
    void DrawWireCube(const DrawContext& context, const float centre[3], float halfSize);
    // The own state's current position, or the origin without one.
    const float* OwnPosition() const;

    std::vector<PosableStateBase*> operands;
    int operandCapacity = 10;
    int participantCount = 1;
    PoseMask forwardMask;
    PoseMask reverseMask;
    bool loading = false;

private:
    // Reads operand names until the table is full or the file ends.
    void ReadOperands();
    // The operand names as the file gave them, found or not: a composite
    // saved before its operands exist writes them all again.
    std::vector<std::string> namesRead;
};

#endif
