// ImitatingAnimator: moves its resultant toward the pose of a base state
// (operand 0) plus an offset state (operand 1), each step limited by its
// speed.  Up and Down change the speed by x1.25 and x0.8.
#ifndef KV_POSE_IMITATINGANIMATOR_H
#define KV_POSE_IMITATINGANIMATOR_H

#include "pose/Animator.h"

class ImitatingAnimator : public Animator {
public:
    ImitatingAnimator(const char* name, bool nameIsStatic, PosableStateBase* resultant,
                      PosableStateBase* offset);

    // The registry's record, registered on first call.
    static const AnimatorType* Type();
    // The registry's factory: no name, no resultant, two empty operands.
    static Animator* Create();

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    int Animate() override;
    const AnimatorType* GetType() override { return Type(); }

    // speed, base, offset, effect; other words to the animator's.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;

    float GetSpeed() const { return speed; }
    PoseMask GetEffectMask() const { return effectMask; }

private:
    // The step's parts, each limiting D (the remaining difference).
    void LimitPosition(PoseInfo& difference) const;
    void LimitOrientation(PoseInfo& difference) const;
    void LimitScale(PoseInfo& difference) const;
    // The speed that limits steps; a negative speed holds still.
    float StepLimit() const { return speed > 0.0f ? speed : 0.0f; }

    float speed = 1.0f;
    PoseMask effectMask = PoseCurrent;
};

#endif
