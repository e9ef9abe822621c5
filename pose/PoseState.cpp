// Pose states with PoseInfo records: the plain one-record state, the object
// state (model transform) and the window state (viewing transform, with
// Home, Maximum and Minimum records and the limits they activate).
#include "pose/PoseState.h"

#include <GL/gl.h>

namespace {
// Shared by all window states; while it is null the exaggeration is 1.
HeightExaggerationSource heightExaggerationSource = nullptr;

// Resets the selected groups of a record to neutral values (kind kept).
void ResetRecord(PoseInfo& record, PoseMask mask) {
    // Any bit of a group resets the whole group: PoseX alone zeroes y and z as well.
    if (mask & PosePosition) record.position[0] = record.position[1] = record.position[2] = 0.0f;
    if (mask & PoseOrientation) {
        for (float& v : record.orientation.vector) v = 0.0f;
        // Four numbers are neutral with scalar 1, an angle and axis with angle 0. The Euler kind
        // does not use the scalar, so it is left as it is.
        if (record.orientation.kind == OrientationFour) record.orientation.scalar = 1.0f;
        else if (record.orientation.kind == OrientationAngleAxis) record.orientation.scalar = 0.0f;
    }
    if (mask & PoseScale) record.scale = 1.0f;
}

PoseInfo NeutralRecord(uint16_t kind) {
    PoseInfo record;
    record.orientation = Orientation::Neutral(kind);
    return record;
}
}  // namespace

// ---- PoseState ----

PoseState::PoseState(PosableStateUser* owner, const char* name, uint16_t kind)
    : PosableStateBase(owner, name), current(NeutralRecord(kind)) {}

PoseState::PoseState(PosableStateBase* templateState, uint16_t kind)
    : PosableStateBase(templateState), current(NeutralRecord(kind)) {}

PoseInfo* PoseState::GetPoseRecord(PoseMask mask) {
    // This state stores a Current record alone, so callers must expect null for a mask without
    // that class bit.
    return (mask & PoseCurrent) ? &current : nullptr;
}

void PoseState::unsetPoseInfo(PoseMask mask) {
    if (mask & PoseCurrent) ResetRecord(current, mask);
    // Changed is virtual and runs even when nothing was reset, so a window state receives the mask
    // in its own Changed, where limits are enabled and applied.
    Changed(mask);
}

// ---- ObjectPoseState ----

ObjectPoseState::ObjectPoseState(PosableStateUser* owner, const char* name, uint16_t kind)
    : PosableStateBase(owner, name), PoseState(owner, name, kind) {}

ObjectPoseState::ObjectPoseState(PosableStateBase* old)
    : PosableStateBase(old), PoseState(old, OrientationEuler) {
    ReplaceState(old);
}

void ObjectPoseState::Apply() {
    // OpenGL applies the last call to the vertices first: roll, pitch, heading, scale, then
    // translation, so the position is not scaled. Heading is negated to turn clockwise from +y: at
    // 90 the model's +y points along +x. An OrientationFour state gets no rotation.
    glTranslated(current.position[0], current.position[1], current.position[2]);
    glScaled(current.scale, current.scale, current.scale);
    const Orientation& o = current.orientation;
    if (o.kind == OrientationEuler) {
        glRotated(-o.vector[1], 0, 0, 1);
        glRotated(-o.vector[0], 1, 0, 0);
        glRotated(o.vector[2], 0, 1, 0);
    } else if (o.kind == OrientationAngleAxis) {
        glRotated(o.scalar, o.vector[0], o.vector[1], o.vector[2]);
    }
}

// ---- WindowPoseState ----

WindowPoseState::WindowPoseState(ViewManager* viewManager, PosableStateUser* owner,
                                 const char* name, uint16_t kind)
    : PosableStateBase(owner, name),
      PoseState(owner, name, kind),
      viewManager(viewManager),
      home(NeutralRecord(kind)),
      maximum(NeutralRecord(kind)),
      minimum(NeutralRecord(kind)) {
    // The limit records start at zero: the view manager or the script sets
    // them before a limit is switched on.
    for (PoseInfo* r : {&home, &maximum, &minimum}) r->scale = 0.0f;
    // PoseEverything names all the stored classes, so the enabled masks are cleared, but the reset
    // touches current alone and the other records keep scale 0.
    WindowPoseState::unsetPoseInfo(PoseEverything);
}

void WindowPoseState::SetHeightExaggerationSource(HeightExaggerationSource source) {
    heightExaggerationSource = source;
}

float WindowPoseState::HeightExaggeration() {
    return heightExaggerationSource ? heightExaggerationSource() : 1.0f;
}

PoseInfo* WindowPoseState::GetPoseRecord(PoseMask mask) {
    // When a mask names several classes the first match wins, in the order Current, Home, Maximum,
    // Minimum.
    if (mask & PoseCurrent) return &current;
    if (mask & PoseHome) return &home;
    if (mask & PoseMaximum) return &maximum;
    if (mask & PoseMinimum) return &minimum;
    return nullptr;
}

// The only way to switch a limit off: the mask's components leave the
// enabled masks of the classes it names, then the Current reset runs
// without enabling anything.
void WindowPoseState::unsetPoseInfo(PoseMask mask) {
    const PoseMask components = mask & PoseAllComponents;
    if (mask & PoseMinimum) minimumEnabledMask &= ~components;
    if (mask & PoseMaximum) maximumEnabledMask &= ~components;
    if (mask & PoseHome) homeSetMask &= ~components;
    // PoseState::unsetPoseInfo ends in Changed with this same mask. Without the flag, a mask
    // naming just PoseMinimum would switch back on the limits cleared above.
    enablingSuspended = true;
    PoseState::unsetPoseInfo(mask);
    enablingSuspended = false;
}

void WindowPoseState::Changed(PoseMask mask) {
    const PoseMask k = mask & PoseAllComponents;
    // A mask with no component bits stops here and never reaches the base class.
    if (!k) return;
    if (!enablingSuspended) {
        const PoseMask classes = mask & PoseClass;
        // The comparison is exact, so a mask naming two classes, such as Minimum with Current,
        // enables nothing.
        if (classes == PoseMinimum) minimumEnabledMask |= k;
        else if (classes == PoseMaximum) maximumEnabledMask |= k;
        else if (classes == PoseHome) homeSetMask |= k;
    }
    if (mask & PoseCurrent) ++currentSets;
    if (!deferring) {
        // x, y, z, pitch, heading, roll, then scale; minimum before maximum.
        float* cur[7] = {&current.position[0], &current.position[1], &current.position[2],
                         &current.orientation.vector[0], &current.orientation.vector[1],
                         &current.orientation.vector[2], &current.scale};
        const float* lo[7] = {&minimum.position[0], &minimum.position[1], &minimum.position[2],
                              &minimum.orientation.vector[0], &minimum.orientation.vector[1],
                              &minimum.orientation.vector[2], &minimum.scale};
        const float* hi[7] = {&maximum.position[0], &maximum.position[1], &maximum.position[2],
                              &maximum.orientation.vector[0], &maximum.orientation.vector[1],
                              &maximum.orientation.vector[2], &maximum.scale};
        const PoseMask pairs[7] = {PoseX, PoseY, PoseZ, PosePitch, PoseHeading, PoseRoll, PoseScale};
        for (int i = 0; i < 7; ++i) {
            // Limits act on components that are both enabled and in this mask, whatever class it
            // names. Since enabling happens above, setting a minimum z of 10 lifts a current z of
            // 4 to 10 at once. If the limits cross, the maximum wins: with minimum 60 and maximum
            // 50, a value of 55 goes to 60 and then to 50.
            if ((minimumEnabledMask & mask & pairs[i]) && *cur[i] < *lo[i]) *cur[i] = *lo[i];
            if ((maximumEnabledMask & mask & pairs[i]) && *cur[i] > *hi[i]) *cur[i] = *hi[i];
        }
    }
    // Comes after the clamping so that the base class works with the limited pose; it runs even
    // while clamping is deferred.
    PosableStateBase::Changed(mask);
}

void WindowPoseState::Apply() {
    const double e = HeightExaggeration();
    glScaled(current.scale, current.scale, current.scale);
    const Orientation& o = current.orientation;
    if (o.kind == OrientationEuler) {
        glRotated(o.vector[2], 0, 0, 1);
        glRotated(o.vector[0], 1, 0, 0);
        glRotated(o.vector[1], 0, 1, 0);
    } else if (o.kind == OrientationAngleAxis) {
        glRotated(o.scalar, o.vector[0], o.vector[1], o.vector[2]);
    }
    // Reading the calls from the last upwards, the final two turn a world point (x, y, z) into (x,
    // z, -y), so z points up and +y into the screen. This translation then brings the eye to the
    // origin. The exaggeration multiplies the eye height alone: with e = 2 and z = 100, a point at
    // height 200 lies at eye level.
    glTranslated(-current.position[0], -(e * current.position[2]), current.position[1]);
    glRotated(90, 1, 0, 0);
    glScaled(1, -1, -1);
}
