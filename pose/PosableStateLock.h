// Couplings: PosableStateLock makes one pose state follow another, component
// by component, absolutely (copy) or relatively (keep the offset found when
// the coupling was configured), one way or both ways, optionally in the
// leader's own frame.  WindowLock is the variant that ties a sub-window's
// view to its parent's.
#ifndef KV_POSE_POSABLESTATELOCK_H
#define KV_POSE_POSABLESTATELOCK_H

#include <tcl.h>

#include "pose/Addressable.h"
#include "pose/PosableStateRelationship.h"
#include "pose/PoseInfo.h"

class PosableStateLock : public PosableStateRelationship, public Addressable {
public:
    // Registers the lock; with a first state, takes it part and configures
    // flags with second.
    PosableStateLock(void* owner, PosableStateBase* first, PosableStateBase* second,
                     CouplingFlags flags);
    // Leaves both states, the registry and the naming tree.
    ~PosableStateLock() override;

    void AddState(PosableStateBase* state) override;
    void RemoveState(PosableStateBase* state) override;
    void ReplaceState(PosableStateBase* oldState, PosableStateBase* newState) override;
    int CountStates() override;
    void OnStateChanged(PosableStateBase* state, PoseMask mask) override;
    // flags when they meet mask, else mask.
    PoseMask EffectiveMask(PoseMask mask) override;
    PosableStateBase* GetSource(int index) override { (void)index; return first; }
    PosableStateBase* GetTarget(int index) override { (void)index; return second; }
    const char* RelationshipClass() const override { return "PosableStateLock"; }

    virtual CouplingFlags Flags() const { return flags; }
    // Merges newFlags into the flags (a request for a component replaces the
    // other mode of it), takes fresh baselines for the relative parts it
    // names, and propagates the absolute parts once.  newSecond, when given,
    // becomes the follower.
    virtual void Configure(CouplingFlags newFlags, PosableStateBase* newSecond);
    // Saves the flags, then drops mask from them.
    virtual void Suspend(CouplingFlags mask);
    // Flags 0, not busy; nothing re-configured.
    virtual void Reset();
    // Configure with the flags saved by the last Suspend.
    virtual void Restore();

    // Names the lock "Coupling_<number>" below the "Coupling" group.
    void NameAsCoupling(long number);

    // Reads a coupling-type string ("T hpr", "+t", "<T", ...); letters OR
    // their bits into Forward, '+' adds Reverse, '<' turns Forward into
    // Reverse; blanks are skipped.  Any other character appends the usage
    // text to interp's result (when given) and answers -1.
    static long ParseCouplingType(const char* text, Tcl_Interp* interp);

    PosableStateBase* First() const { return first; }
    PosableStateBase* Second() const { return second; }
    const float* PositionOffset() const { return positionOffset; }
    const float* AngleOffsets() const { return angleOffsets; }
    float ScaleRatio() const { return scaleRatio; }

protected:
    struct NoConfigure {};
    // Registers the lock without taking part any state (for subclasses that
    // configure with their own rules).
    PosableStateLock(void* owner, NoConfigure);

    // Moves the other state after a change of source.  force skips the
    // busy and direction tests.
    void Propagate(PosableStateBase* source, PoseMask mask, bool force);

    // Which baselines a configuration takes, and in which frame the
    // position offset is kept: the kinds of coupling decide (BaselinesFor),
    // the maths is shared (ConfigureShared).  The offset is kept as it is,
    // in the first state's frame, or in the second's for the angles coupled
    // relatively.
    enum OffsetFrame { NoFrame, FirstFrame, SecondFrameRelativeAngles };
    struct Baselines {
        bool scale, position, angles;
        bool allAngles;  // every angle, not only those coupled relatively
        OffsetFrame frame;
    };
    // The configuration both kinds share (with a first state): the first
    // state's values before the second is added, the merged flags, the
    // baselines BaselinesFor names, and the first propagation of absolute
    // components through PropagateConfigured.
    void ConfigureShared(CouplingFlags newFlags, PosableStateBase* newSecond);
    // The baselines a configuration with newFlags takes (flags merged).
    virtual Baselines BaselinesFor(CouplingFlags newFlags) const;
    virtual void PropagateConfigured(PosableStateBase* source, PoseMask mask);

    // What a propagation carries to the target: the relative scale, the
    // orientation, the position, the relative offset (scaled by the source's
    // scale change or not, turned out of a frame or not).  Carry moves the
    // other state so for both kinds of coupling; it leaves the tests of
    // direction and busy to its callers.
    struct Carriage {
        bool scaleRelative, orientation, position, translateRelative, scaledOffset;
        OffsetFrame frame;
    };
    void Carry(PosableStateBase* source, PoseMask mask, const Carriage& how);

    PosableStateBase* first = nullptr;
    PosableStateBase* second = nullptr;
    CouplingFlags flags = 0;
    CouplingFlags savedFlags = 0;
    bool busy = false;
    float positionOffset[3] = {0.0f, 0.0f, 0.0f};
    float angleOffsets[3] = {0.0f, 0.0f, 0.0f};  // pitch, heading, roll
    float scaleRatio = 1.0f;
    float firstScaleAtConfigure = 1.0f;
};

class WindowLock : public PosableStateLock {
public:
    WindowLock(void* owner, PosableStateBase* first, PosableStateBase* second, CouplingFlags flags);
    ~WindowLock() override;

    const char* RelationshipClass() const override { return "WindowLock"; }
    // Baselines follow the window rules: the offset is kept in the second
    // (parent) view's frame for the angles coupled relatively.
    void Configure(CouplingFlags newFlags, PosableStateBase* newSecond) override;
    // Drops mask from the flags and re-configures (saved flags untouched).
    void Suspend(CouplingFlags mask) override;

protected:
    // Relative scale and translation take both baselines together; the
    // offset follows the second view's relative angles.
    Baselines BaselinesFor(CouplingFlags newFlags) const override;
    // The window rules' propagation (the change notices take the lock's).
    void PropagateConfigured(PosableStateBase* source, PoseMask mask) override;
};

#endif
