// PosableStateBase: the abstract base of every pose state.  A pose state
// holds the placement of something in the scene (an object, a view, the
// light, a coupling's end) and is addressed component by component through a
// PoseMask.  Setters report what they changed through Changed, which tells
// the owner, the relationship manager and, while a session is recorded, the
// session file.  BeginChange/EndChange fold many changes into one notice.
#ifndef KV_POSE_POSABLESTATEBASE_H
#define KV_POSE_POSABLESTATEBASE_H

#include "pose/Addressable.h"
#include "pose/PoseInfo.h"

class PosableStateUser;

// Raised while a wrapper delivers a pose computed by its data object; pose
// changes are not recorded while it is above 0.
extern int WrapperNestingCount;

class PosableStateBase : public Addressable {
public:
    // Registers with the relationship manager; names the node when name is
    // given (static name, not copied by the caller's contract).
    PosableStateBase(PosableStateUser* owner, const char* name);
    // Substitute construction: shares the template's relationship row,
    // registers nothing, has no owner.  The new state then takes the old
    // one's place through ReplaceState.
    explicit PosableStateBase(PosableStateBase* templateState);
    // Leaves the relationship manager, posts PosableStateDestroyed to the
    // WindowEventMediator, then leaves the naming tree.
    ~PosableStateBase() override;

    // "continuousChange [on]"; other words go to the owner (or the default).
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;

    // Reading.  The record is chosen from the mask's class bits (Current,
    // Home, Maximum, Minimum: the first present that the state stores).
    virtual void GetPose(PoseInfo* info, PoseMask mask);
    // Copies the selected parts of the chosen record; answers it (or null,
    // writing nothing).
    virtual PoseInfo* GetPoseParts(float* position, Orientation* orientation, float* scale,
                                   PoseMask mask);
    virtual float* GetPosition(PoseMask mask);
    virtual float GetOrientationScalar(PoseMask mask);
    virtual float* GetAngles(PoseMask mask);
    virtual Orientation* GetOrientation(PoseMask mask);
    virtual float GetScale(PoseMask mask);
    virtual void GetFocusInfo(float* position, Orientation* orientation, float* scale);
    virtual void GetContextInfo(float* position, Orientation* orientation, float* scale);

    // Absolute setters: report only what differs (plus the call's class bits).
    virtual void SetPositionVector(const float v[3], PoseMask mask);
    virtual void SetPosition(float x, float y, float z, PoseMask mask);
    virtual void SetPitchHeading(float pitch, float heading, PoseMask mask);
    virtual void SetOrientation(const Orientation* o, PoseMask mask);
    virtual void SetScale(float scale, PoseMask mask);
    // Relative setters: always report when a record was chosen.
    virtual void TranslateVector(const float d[3], PoseMask mask);
    virtual void Translate(float dx, float dy, float dz, PoseMask mask);
    virtual void RotateBy(const Orientation* o, PoseMask mask);
    virtual void Rotate(float dPitch, float dHeading, float dRoll, PoseMask mask);
    virtual void ScaleBy(float factor, PoseMask mask);

    // Multiplies the pose into the current OpenGL matrix.
    virtual void Apply() = 0;

    // The change notice (deferred inside a bracket).
    virtual void Changed(PoseMask mask);
    // The change bracket.  It does not nest: an inner EndChange delivers and
    // ends the outer bracket too.
    virtual void BeginChange();
    virtual void FlushChanges();
    virtual void EndChange();

    // The record the mask's class bits choose; null in the base.
    virtual PoseInfo* GetPoseRecord(PoseMask mask);
    // Takes old's name, pose, owner and relationships, then deletes old.
    virtual void ReplaceState(PosableStateBase* old);

    int GetRelationshipRow() const { return relationshipRow; }
    PosableStateUser* GetOwner() const { return owner; }
    // For owners that create their state before they can pass themselves.
    PoseMask PendingMask() const { return pendingMask; }

    // The remote operations (TERN_LAB::PosableState); the servant forwards
    // each call here.
    PoseInfo getPoseInfo(PoseMask mask);
    void setPoseInfo(const PoseInfo& info, PoseMask mask);
    void setPoseInfoFromTo(PoseMask fromMask, PoseMask toMask);
    void offsetPoseInfoBy(const PoseInfo& info, PoseMask mask);
    // Resets the selected parts to neutral values; nothing in the base.
    virtual void unsetPoseInfo(PoseMask mask);
    PoseInfo getFocusInfoUsing(const PoseInfo& info);
    PoseInfo getContextInfoUsing(const PoseInfo& info);
    void setContinuousChange(bool on);
    bool isInContinuousChange() const { return continuousChangeCount > 0; }

    // The line recorded for a change with mask, without its newline
    // ("" when the state has no full name below "Posable").
    std::string RecordedLine(PoseMask mask);

protected:
    int continuousChangeCount = 0;
    PoseMask pendingMask = 0;
    bool deferring = false;
    PosableStateUser* owner = nullptr;
    int relationshipRow = -1;

private:
    void RecordChange(PoseMask mask);
};

#endif
