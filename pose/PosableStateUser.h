// PosableStateUser: the owner of one pose state, the thing the state places
// and that hears of its changes (objects, view managers, the light,
// composite objects).  The user deletes its state when it is destroyed.
#ifndef KV_POSE_POSABLESTATEUSER_H
#define KV_POSE_POSABLESTATEUSER_H

#include "pose/PoseInfo.h"
#include "pose/TellableInterface.h"

class PosableStateBase;

class PosableStateUser : public TellableInterface {
public:
    // Derived classes usually pass null and create their state afterwards
    // with this as its owner.
    explicit PosableStateUser(PosableStateBase* state = nullptr) : state(state) {}
    // Deletes the owned state, when there is one.
    ~PosableStateUser() override;

    // A user is addressed through its state's node; null without a state.
    DottedAddress* GetAddress() override;

    virtual PosableStateBase* GetPosableState() { return state; }
    // Replaces the pointer; the previous state is neither deleted nor told.
    virtual void SetPosableState(PosableStateBase* newState) { state = newState; }
    // The state's pose changed; mask is the delivered notice mask.
    virtual void StateChanged(PosableStateBase* changed, PoseMask mask) = 0;
    // The state's continuous change began (active) or ended.
    virtual void ContinuousChange(PosableStateBase* changed, bool active) {
        (void)changed;
        (void)active;
    }
    // HeightAt's answer where there is no surface.
    static constexpr float NoSurface = -1e7f;
    // Whether this user is a scene object, whose surface a path can be
    // told to stay above; no other user has one.
    virtual bool HasSurface() const { return false; }
    // The surface's height at (x, y) seen from height z, or NoSurface.
    virtual float HeightAt(float x, float y, float z) {
        (void)x;
        (void)y;
        (void)z;
        return NoSurface;
    }
    // Hook that re-reads cached state pointers (no caller in the system).
    virtual void RefreshPosableState(PosableStateBase* changed, int value) {
        (void)changed;
        (void)value;
    }

    PosableStateUser(const PosableStateUser&) = delete;
    PosableStateUser& operator=(const PosableStateUser&) = delete;

protected:
    PosableStateBase* state;
};

#endif
