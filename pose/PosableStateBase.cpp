// The base of every pose state: reading and writing records by mask, the
// change notice with its bracket, the remote operations, and the recording
// of pose changes into the session file.
#include "pose/PosableStateBase.h"
#include "core/NumberReaders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/InputMediator.h"
#include "core/Recorder.h"
#include "pose/PosableStateUser.h"
#include "pose/RelationshipManager.h"

int WrapperNestingCount = 0;

namespace {
const PoseMask coordinatePairs[3] = {PoseX, PoseY, PoseZ};
const PoseMask anglePairs[3] = {PosePitch, PoseHeading, PoseRoll};

// True when two floats compare different; a NaN on either side counts as equal.
bool Differs(float stored, float value) { return stored < value || stored > value; }
}  // namespace

PosableStateBase::PosableStateBase(PosableStateUser* owner, const char* name) : owner(owner) {
    relationshipRow = RelationshipManager::Instance().Register(this);
    if (name) SetAddress(name, true);
}

PosableStateBase::PosableStateBase(PosableStateBase* templateState)
    : relationshipRow(templateState ? templateState->GetRelationshipRow() : -1) {}

PosableStateBase::~PosableStateBase() {
    RelationshipManager::Instance().Unregister(this);
    WindowEventMediator().PostEvent(EventCode::PosableStateDestroyed(),
                                    reinterpret_cast<intptr_t>(this));
    // The Addressable part leaves the naming tree.
}

// "continuousChange [on]" answers the continuous-change flag; other words
// go to the owner, or to the default protocol without an owner.
int PosableStateBase::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc > 0 && !std::strcmp(Tcl_GetString(argv[0]), "continuousChange")) {
        if (argc > 1) setContinuousChange(ReadFlag(Tcl_GetString(argv[1])));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", isInContinuousChange() ? 1 : 0);
        Tcl_SetObjResult(interp, Tcl_NewStringObj(buf, -1));
        return TCL_OK;
    }
    if (owner) return owner->Tell(argc, argv, interp);
    return Addressable::Tell(argc, argv, interp);
}

int PosableStateBase::ListCommands(Tcl_Interp* interp) {
    if (!owner) {
        Tcl_AppendResult(interp, "continuousChange list", nullptr);
        return TCL_OK;
    }
    Tcl_AppendResult(interp, "continuousChange ", nullptr);
    return owner->ListCommands(interp);
}

// ---- reading ----

void PosableStateBase::GetPose(PoseInfo* info, PoseMask mask) {
    GetPoseParts(info->position, &info->orientation, &info->scale, mask);
}

PoseInfo* PosableStateBase::GetPoseParts(float* position, Orientation* orientation, float* scale,
                                         PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!record) return nullptr;
    if (position)
        for (int i = 0; i < 3; ++i)
            if (mask & coordinatePairs[i]) position[i] = record->position[i];
    if ((mask & PoseOrientation) && orientation) {
        orientation->kind = record->orientation.kind;
        for (int i = 0; i < 3; ++i)
            if (record->orientation.kind != OrientationEuler || (mask & anglePairs[i]))
                orientation->vector[i] = record->orientation.vector[i];
        orientation->scalar = record->orientation.scalar;
    }
    if ((mask & PoseScale) && scale) *scale = record->scale;
    return record;
}

float* PosableStateBase::GetPosition(PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    return record && (mask & PosePosition) ? record->position : nullptr;
}

float PosableStateBase::GetOrientationScalar(PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!record || !(mask & PoseOrientation) || record->orientation.kind == OrientationEuler)
        return 0.0f;
    return record->orientation.scalar;
}

float* PosableStateBase::GetAngles(PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    return record && (mask & PoseOrientation) ? record->orientation.vector : nullptr;
}

Orientation* PosableStateBase::GetOrientation(PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    return record && (mask & PoseOrientation) ? &record->orientation : nullptr;
}

float PosableStateBase::GetScale(PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    return record && (mask & PoseScale) ? record->scale : 0.0f;
}

void PosableStateBase::GetFocusInfo(float*, Orientation*, float*) {}
void PosableStateBase::GetContextInfo(float*, Orientation*, float*) {}

PoseInfo* PosableStateBase::GetPoseRecord(PoseMask) { return nullptr; }

// ---- absolute setters ----

void PosableStateBase::SetPositionVector(const float v[3], PoseMask mask) {
    SetPosition(v[0], v[1], v[2], mask);
}

// Stores the selected coordinates that differ; the call's class bits enter
// the notice before anything is compared.
void PosableStateBase::SetPosition(float x, float y, float z, PoseMask mask) {
    PoseMask notice = mask & PoseClass;
    PoseInfo* record = GetPoseRecord(mask);
    if (!record) return;
    const float v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if ((mask & coordinatePairs[i]) && Differs(record->position[i], v[i])) {
            record->position[i] = v[i];
            notice |= coordinatePairs[i];
        }
    if (notice) Changed(notice);
}

void PosableStateBase::SetPitchHeading(float pitch, float heading, PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!record || !(mask & PoseOrientation)) return;
    PoseMask notice = mask & PoseClass;
    if (record->orientation.kind != OrientationEuler) {
        record->orientation.kind = OrientationEuler;
        record->orientation.vector[2] = 0.0f;
    }
    const float v[2] = {pitch, heading};
    for (int i = 0; i < 2; ++i)
        if ((mask & anglePairs[i]) && Differs(record->orientation.vector[i], v[i])) {
            record->orientation.vector[i] = v[i];
            notice |= anglePairs[i];
        }
    if (notice) Changed(notice);
}

void PosableStateBase::SetOrientation(const Orientation* o, PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!o || !record || !(mask & PoseOrientation)) return;
    PoseMask notice = mask & PoseClass;
    record->orientation.kind = o->kind;
    if (o->kind == OrientationEuler) {
        for (int i = 0; i < 3; ++i)
            if ((mask & anglePairs[i]) && Differs(record->orientation.vector[i], o->vector[i])) {
                record->orientation.vector[i] = o->vector[i];
                notice |= anglePairs[i];
            }
    } else {
        for (int i = 0; i < 3; ++i) record->orientation.vector[i] = o->vector[i];
        notice |= PoseOrientation;
    }
    record->orientation.scalar = o->scalar;
    if (notice) Changed(notice);
}

void PosableStateBase::SetScale(float scale, PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!record || !(mask & PoseScale)) return;
    record->scale = scale;
    Changed((mask & PoseClass) | PoseScale);
}

// ---- relative setters ----

void PosableStateBase::TranslateVector(const float d[3], PoseMask mask) {
    Translate(d[0], d[1], d[2], mask);
}

void PosableStateBase::Translate(float dx, float dy, float dz, PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!record) return;
    const float d[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i)
        if (mask & coordinatePairs[i]) record->position[i] += d[i];
    Changed(mask & 0xC0FFC0);
}

void PosableStateBase::Rotate(float dPitch, float dHeading, float dRoll, PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!record || !(mask & PoseOrientation)) return;
    if (record->orientation.kind == OrientationEuler) {
        const float d[3] = {dPitch, dHeading, dRoll};
        for (int i = 0; i < 3; ++i)
            if (mask & anglePairs[i]) record->orientation.vector[i] += d[i];
    }
    Changed(mask & 0xFFC0C0);
}

void PosableStateBase::RotateBy(const Orientation* o, PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!o || !record || !(mask & PoseOrientation) || record->orientation.kind != o->kind) return;
    if (o->kind == OrientationEuler)
        for (int i = 0; i < 3; ++i)
            if (mask & anglePairs[i]) record->orientation.vector[i] += o->vector[i];
    Changed(mask & 0xFFC0C0);
}

void PosableStateBase::ScaleBy(float factor, PoseMask mask) {
    PoseInfo* record = GetPoseRecord(mask);
    if (!record || !(mask & PoseScale)) return;
    record->scale *= factor;
    Changed(mask & 0xC0C0FF);
}

// ---- the notice and its bracket ----

// Tells the owner and the relationship manager, and records the change while
// a session is recorded; inside a bracket only accumulates.
void PosableStateBase::Changed(PoseMask mask) {
    if (!mask) return;
    if (deferring) {
        pendingMask |= mask;
        return;
    }
    if (owner) owner->StateChanged(this, mask);
    RelationshipManager::Instance().NoteChange(this, mask);
    RecordChange(mask);
}

void PosableStateBase::BeginChange() { deferring = true; }

// Delivers what has accumulated and keeps the bracket open.  The pending
// mask is taken before the delivery, so that a bracket that the delivery
// opens and closes on this state again cannot deliver it a second time.
void PosableStateBase::FlushChanges() {
    if (!deferring || !pendingMask) return;
    PoseMask mask = pendingMask;
    pendingMask = 0;
    deferring = false;
    Changed(mask);
    deferring = true;
}

void PosableStateBase::EndChange() {
    FlushChanges();
    deferring = false;
}

// ---- recording ----

std::string PosableStateBase::RecordedLine(PoseMask mask) {
    DottedAddress* node = GetAddress();
    const char* full = node ? node->FullName() : nullptr;
    // A node not yet linked below the root (a window's state during its
    // construction) has a name that playback could not find, or would find
    // on another state: such a change is not recorded.
    if (!full || full[0] != '.') return std::string();
    // Names below ".Posable." are recorded relative to that group, which is
    // where "kv posable" looks for names without a leading dot; any other
    // state keeps its full name so that playback finds it from the root.
    static const char prefix[] = ".Posable.";
    const size_t prefixLength = sizeof prefix - 1;
    std::string name = std::strncmp(full, prefix, prefixLength) || !full[prefixLength]
                           ? std::string(full)
                           : std::string(full + prefixLength);

    // The class letter names the record that the values below are read
    // from (GetPoseRecord's order: Current, Home, Maximum, Minimum), so that
    // a notice with several class bits (a whole-pose copy with 0xFFFFFF)
    // replays its Current values into Current, not into Home.
    std::string descriptor;
    std::vector<float> values;
    if (!(mask & PoseCurrent)) {
        if (mask & PoseHome) descriptor += 'H';
        else if (mask & PoseMaximum) descriptor += 'M';
        else if (mask & PoseMinimum) descriptor += 'm';
        else if (mask & PosePreferred) descriptor += 'P';
    }
    if (mask & PoseScale) {
        descriptor += 's';
        values.push_back(GetScale(mask));
    }
    if (float* p = GetPosition(mask)) {
        static const char letters[3] = {'x', 'y', 'z'};
        for (int i = 0; i < 3; ++i)
            if (mask & coordinatePairs[i]) {
                descriptor += letters[i];
                values.push_back(p[i]);
            }
    }
    if (float* a = GetAngles(mask)) {
        static const char letters[3] = {'p', 'h', 'r'};
        for (int i = 0; i < 3; ++i)
            if (mask & anglePairs[i]) {
                descriptor += letters[i];
                values.push_back(a[i]);
            }
    }

    // Built as a one-line Tcl list so that a name with blanks, braces,
    // brackets or line breaks plays back as one word; plain names give
    // "kv posable set name xyz ...".
    std::vector<std::string> words = {"kv", "posable", "set", name, descriptor};
    for (float v : values) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", v);
        words.push_back(buf);
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return Recorder::JoinAsLine(int(argv.size()), argv.data());
}

void PosableStateBase::RecordChange(PoseMask mask) {
    Recorder& recorder = Recorder::Instance();
    if (recorder.GetState() != Recorder::Recording || WrapperNestingCount > 0 ||
        !(mask & PoseAllComponents))
        return;
    std::string line = RecordedLine(mask);
    if (!line.empty()) recorder.RecordCommand(line.c_str());
}

// ---- substitution ----

void PosableStateBase::ReplaceState(PosableStateBase* old) {
    if (!old || old == this) return;
    owner = nullptr;
    if (DottedAddress* node = old->GetAddress()) node->SetObjectKeepingNode(this);
    PoseInfo record;
    record.orientation = Orientation::Neutral(OrientationEuler);
    old->GetPoseParts(record.position, &record.orientation, &record.scale, PoseEverything);
    setPoseInfo(record, PoseEverything);
    owner = old->owner;
    if (owner) owner->SetPosableState(this);
    RelationshipManager::Instance().Replace(old, this);
    delete old;
}

// ---- remote operations ----

PoseInfo PosableStateBase::getPoseInfo(PoseMask mask) {
    PoseInfo info;
    info.position[0] = info.position[1] = info.position[2] = 0.0f;
    info.orientation = Orientation::Neutral(OrientationEuler);
    info.scale = 0.0f;
    GetPose(&info, mask);
    return info;
}

void PosableStateBase::setPoseInfo(const PoseInfo& info, PoseMask mask) {
    BeginChange();
    if (mask & PosePosition) SetPositionVector(info.position, mask);
    if (mask & PoseOrientation) SetOrientation(&info.orientation, mask);
    if (mask & PoseScale) SetScale(info.scale, mask);
    EndChange();
}

void PosableStateBase::setPoseInfoFromTo(PoseMask fromMask, PoseMask toMask) {
    PoseMask common = fromMask & toMask;
    if ((fromMask & PoseClass) == (toMask & PoseClass)) return;
    PoseMask source = (fromMask & PoseClass) | common;
    PoseMask target = (toMask & PoseClass) | common;
    BeginChange();
    if (common & PosePosition)
        if (float* p = GetPosition(source)) {
            const float copy[3] = {p[0], p[1], p[2]};
            SetPositionVector(copy, target);
        }
    if (common & PoseOrientation)
        if (Orientation* o = GetOrientation(source)) {
            const Orientation copy = *o;
            SetOrientation(&copy, target);
        }
    if (common & PoseScale)
        if (GetPoseRecord(source) || GetScale(source) != 0.0f) SetScale(GetScale(source), target);
    EndChange();
}

void PosableStateBase::offsetPoseInfoBy(const PoseInfo& info, PoseMask mask) {
    BeginChange();
    if (mask & PosePosition) TranslateVector(info.position, mask);
    if (mask & PoseOrientation) RotateBy(&info.orientation, mask);
    if (mask & PoseScale) ScaleBy(info.scale, mask);
    EndChange();
}

void PosableStateBase::unsetPoseInfo(PoseMask) {}

PoseInfo PosableStateBase::getFocusInfoUsing(const PoseInfo& info) {
    PoseInfo reply = info;
    GetFocusInfo(reply.position, &reply.orientation, &reply.scale);
    return reply;
}

PoseInfo PosableStateBase::getContextInfoUsing(const PoseInfo& info) {
    PoseInfo reply = info;
    GetContextInfo(reply.position, &reply.orientation, &reply.scale);
    return reply;
}

void PosableStateBase::setContinuousChange(bool on) {
    if (on) {
        if (owner && continuousChangeCount < 1) owner->ContinuousChange(this, true);
        continuousChangeCount += 1;
        return;
    }
    continuousChangeCount -= 1;
    if (continuousChangeCount < 0) {
        continuousChangeCount = 0;
        return;
    }
    if (continuousChangeCount == 0 && owner) owner->ContinuousChange(this, false);
}
