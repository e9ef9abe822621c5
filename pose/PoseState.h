// The pose states that hold PoseInfo records: PoseState (one Current
// record), ObjectPoseState (places a scene object) and WindowPoseState (a
// window's view, with Home, Maximum and Minimum records and limits).
#ifndef KV_POSE_POSESTATE_H
#define KV_POSE_POSESTATE_H

#include "core/UpwardHooks.h"
#include "pose/PosableStateBase.h"

class ViewManager;

class PoseState : public virtual PosableStateBase {
public:
    // Current record: origin, the neutral orientation of kind, scale 1.
    PoseState(PosableStateUser* owner, const char* name, uint16_t kind);

    PoseInfo* GetPoseRecord(PoseMask mask) override;
    // With the Current class: the selected groups return to neutral values;
    // then Changed(mask) with the caller's whole mask.
    void unsetPoseInfo(PoseMask mask) override;
    void Apply() override {}

protected:
    // Substitute part: shares templateState's row; runs no ReplaceState (the
    // most-derived class does, once its own fields are set).
    PoseState(PosableStateBase* templateState, uint16_t kind);
    PoseInfo current;
};

class ObjectPoseState : public virtual PoseState {
public:
    ObjectPoseState(PosableStateUser* owner, const char* name, uint16_t kind = OrientationEuler);
    // Substitute: takes old's name, pose, owner and relationships; deletes old.
    explicit ObjectPoseState(PosableStateBase* old);

    // Translate, scale, then rotate (kind 2: -heading about z, -pitch about
    // x, roll about y; kind 1: angle about axis).
    void Apply() override;
};

class WindowPoseState : public virtual PoseState {
public:
    // owner is the view manager's posable-state-user part.
    WindowPoseState(ViewManager* viewManager, PosableStateUser* owner, const char* name,
                    uint16_t kind = OrientationEuler);

    PoseInfo* GetPoseRecord(PoseMask mask) override;
    // Switches off the selected limits and home bits, then resets as
    // PoseState does without enabling any limit.
    void unsetPoseInfo(PoseMask mask) override;
    // Activates limits from single-class notices and clamps the Current
    // record (outside a bracket) before the base notice.
    void Changed(PoseMask mask) override;
    // The viewing transform (eye at x, y, e*z looking north, then turned).
    void Apply() override;

    ViewManager* GetViewManager() const { return viewManager; }
    PoseMask HomeSetMask() const { return homeSetMask; }
    PoseMask MinimumEnabledMask() const { return minimumEnabledMask; }
    // How many times the Current record was set, to its own values too (a
    // saved view restored over the same home view is a view chosen).
    unsigned CurrentSets() const { return currentSets; }

    // Source of the global height exaggeration used by Apply (the view
    // manager installs ViewManager::GetHeightExaggeration; 1 until then;
    // see core/UpwardHooks.h).
    static void SetHeightExaggerationSource(HeightExaggerationSource source);
    static float HeightExaggeration();

private:
    ViewManager* viewManager;
    PoseInfo home;
    PoseInfo maximum;
    PoseInfo minimum;
    PoseMask homeSetMask = 0;
    PoseMask minimumEnabledMask = 0;
    PoseMask maximumEnabledMask = 0;
    bool enablingSuspended = false;
    unsigned currentSets = 0;
};

#endif
