// Pose states without a PoseInfo record: TranslatableState holds a Current
// and a Home position (every object's default state, the light's), and
// ExaggeratableState adds a vertical exaggeration factor to each.
#ifndef KV_POSE_TRANSLATABLESTATE_H
#define KV_POSE_TRANSLATABLESTATE_H

#include "pose/PosableStateBase.h"

class TranslatableState : public virtual PosableStateBase {
public:
    TranslatableState(PosableStateUser* owner, const char* name);
    // Substitute: keeps old's name, current position, owner and
    // relationships; deletes old.
    explicit TranslatableState(PosableStateBase* old);

    PoseInfo* GetPoseParts(float* position, Orientation* orientation, float* scale,
                           PoseMask mask) override;
    float* GetPosition(PoseMask mask) override;
    // Reports only when a coordinate changed (class bits alone raise nothing).
    void SetPosition(float x, float y, float z, PoseMask mask) override;
    void TranslateVector(const float d[3], PoseMask mask) override;
    void Translate(float dx, float dy, float dz, PoseMask mask) override;
    // glTranslated of the Current position.
    void Apply() override;

protected:
    struct SubstitutePart {};
    // Substitute part: shares templateState's row; runs no ReplaceState (the
    // most-derived class does, once its own fields are set).
    TranslatableState(PosableStateBase* templateState, SubstitutePart);
    // The Current position with 0x800000, else Home with 0x400000, else null.
    float* ChosenPosition(PoseMask mask);

    float current[3] = {0.0f, 0.0f, 0.0f};
    float home[3] = {0.0f, 0.0f, 0.0f};
};

class ExaggeratableState : public virtual TranslatableState {
public:
    ExaggeratableState(PosableStateUser* owner, const char* name);
    explicit ExaggeratableState(PosableStateBase* old);

    PoseInfo* GetPoseParts(float* position, Orientation* orientation, float* scale,
                           PoseMask mask) override;
    float GetScale(PoseMask mask) override;
    void SetScale(float factor, PoseMask mask) override;
    void ScaleBy(float f, PoseMask mask) override;
    // glScaled(1, 1, factor), then the Current position.
    void Apply() override;

protected:
    float* ChosenFactor(PoseMask mask);

    float currentFactor = 1.0f;
    float homeFactor = 1.0f;
};

#endif
