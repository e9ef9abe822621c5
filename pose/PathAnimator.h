// PathAnimator: places its resultant at the pose of operand 0 (plus an
// offset, operand 1) on every tick, optionally at least a clearance above
// a surface object, and turns it to face along its motion.  When operand 0
// is a wrapper that steps along its data, its index advances by the speed
// each tick; a plain pose state is followed as it is.  The joystick's
// axis 1 sets the speed and axis 0 the turn.
#ifndef KV_POSE_PATHANIMATOR_H
#define KV_POSE_PATHANIMATOR_H

#include <string>

#include "pose/Animator.h"

class PosableStateUser;

class PathAnimator : public Animator {
public:
    PathAnimator(const char* name, bool nameIsStatic, PosableStateBase* resultant, PosableStateBase* offset);

    static const AnimatorType* Type();
    static Animator* Create();

    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    int Animate() override;
    const AnimatorType* GetType() override { return Type(); }

    // speed, wrapper, stayabove, offset, keyboard, effect; others to the
    // animator's.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;

    float GetSpeed() const { return speed; }
    float GetTurn() const { return turn; }
    PoseMask GetEffectMask() const { return effectMask; }
    // The surface object as it stands now, or null (none set, or gone).
    PosableStateUser* Surface() const;

private:
    // Speed and turn from the joystick's state block in event.
    void TakeJoystick(const InteractionEvent* event);
    // Raises target's height to the clearance above the surface.
    void StayAbove(PoseInfo& target) const;
    // Points the resultant along its motion from before to target.
    void FaceMotion(const PoseInfo& target, const PoseInfo& before);
    int TellStayAbove(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);

    float speed = 0.1f;
    float turn = 0.0f;
    PoseMask effectMask = PoseCurrent;
    unsigned char keyboard = 1;
    // The surface's pose state by full name, looked up on every use: an
    // object can be deleted or reloaded at any time, and a held pointer
    // would outlive it.
    std::string surfaceName;
    float clearance = 0.0f;
};

#endif
