// PosableStateServant: the remote pose operations, run on the Tk thread.
#include "remote/PosableStateServant.h"

#include <memory>

#include "pose/PosableStateBase.h"

// The state is passed twice: as the target, by which the registry finds this servant again, and as
// the key, whose destruction ends it.
PosableStateServant::PosableStateServant(PosableStateBase* state)
    : RemoteServant(Kind::PosableState, state, state) {}

// A null state gives a nil reference, which a client can test for, and registers nothing.
TERN_LAB::PosableState_ptr PosableStateServant::ReferenceOf(PosableStateBase* state) {
    if (!state) return TERN_LAB::PosableState::_nil();
    // A new servant is made at each call. When the registry already has one for this state,
    // Activate releases the new one and answers the known one's reference, so the pointer must not
    // be used afterwards. The _var frees its reference on return; _narrow gives the caller one of
    // its own.
    CORBA::Object_var object = RemoteServants::Instance().Activate(new PosableStateServant(state));
    return TERN_LAB::PosableState::_narrow(object);
}

::PoseInfo PosableStateServant::FromWire(const TERN_LAB::PoseInfo& in) {
    ::PoseInfo out;
    for (int i = 0; i < 3; ++i) {
        out.position[i] = in.position[i];
        out.orientation.vector[i] = in.orientation.vector[i];
    }
    out.orientation.kind = in.orientation.kind;
    out.orientation.scalar = in.orientation.scalar;
    out.scale = in.scale;
    return out;
}

// The inverse of FromWire. A field added to the pose record has to be copied in both, or it is
// lost in one direction without an error.
TERN_LAB::PoseInfo PosableStateServant::ToWire(const ::PoseInfo& in) {
    TERN_LAB::PoseInfo out;
    for (int i = 0; i < 3; ++i) {
        out.position[i] = in.position[i];
        out.orientation.vector[i] = in.orientation.vector[i];
    }
    out.orientation.kind = in.orientation.kind;
    out.orientation.scalar = in.orientation.scalar;
    out.scale = in.scale;
    return out;
}

// Every operation copies its arguments into the job and its answer out of
// a box the job shares, so nothing on the worker's stack is used by the Tk
// thread.
TERN_LAB::PoseInfo PosableStateServant::getPoseInfo(CORBA::ULong mask) {
    auto answer = std::make_shared<::PoseInfo>();
    // Capturing the bare this is sound because OnTkThread holds a reference to the servant for as
    // long as the job exists.
    OnTkThread([this, answer, mask] {
        // Checked inside the job, not before posting, because the state may be destroyed while the
        // job waits in the queue; Key() would then point to freed memory.
        RequireTarget();
        *answer = Key()->getPoseInfo(mask);
    });
    // Reached only when the job has finished: a closed queue or a dropped target leaves OnTkThread
    // by an exception, so an unfilled answer is not sent.
    return ToWire(*answer);
}

void PosableStateServant::setPoseInfo(const TERN_LAB::PoseInfo& pose, CORBA::ULong mask) {
    ::PoseInfo info = FromWire(pose);
    OnTkThread([this, info, mask] {
        RequireTarget();
        Key()->setPoseInfo(info, mask);
    });
}

void PosableStateServant::setPoseInfoFromTo(CORBA::ULong fromMask, CORBA::ULong toMask) {
    OnTkThread([this, fromMask, toMask] {
        RequireTarget();
        Key()->setPoseInfoFromTo(fromMask, toMask);
    });
}

void PosableStateServant::offsetPoseInfoBy(const TERN_LAB::PoseInfo& pose, CORBA::ULong mask) {
    ::PoseInfo info = FromWire(pose);
    OnTkThread([this, info, mask] {
        RequireTarget();
        Key()->offsetPoseInfoBy(info, mask);
    });
}

void PosableStateServant::unsetPoseInfo(CORBA::ULong mask) {
    OnTkThread([this, mask] {
        RequireTarget();
        Key()->unsetPoseInfo(mask);
    });
}

TERN_LAB::PoseInfo PosableStateServant::getFocusInfoUsing(const TERN_LAB::PoseInfo& pose) {
    // One box serves both ways: it holds the client's pose when the job starts, and the result is
    // written over it once the call has read it.
    auto answer = std::make_shared<::PoseInfo>(FromWire(pose));
    OnTkThread([this, answer] {
        RequireTarget();
        *answer = Key()->getFocusInfoUsing(*answer);
    });
    return ToWire(*answer);
}

TERN_LAB::PoseInfo PosableStateServant::getContextInfoUsing(const TERN_LAB::PoseInfo& pose) {
    auto answer = std::make_shared<::PoseInfo>(FromWire(pose));
    OnTkThread([this, answer] {
        RequireTarget();
        *answer = Key()->getContextInfoUsing(*answer);
    });
    return ToWire(*answer);
}

void PosableStateServant::setContinuousChange(CORBA::Boolean on) {
    bool value = on;
    OnTkThread([this, value] {
        RequireTarget();
        Key()->setContinuousChange(value);
    });
}

CORBA::Boolean PosableStateServant::isInContinuousChange() {
    // The false is only a starting value; a target already gone raises OBJECT_NOT_EXIST rather
    // than answering false.
    auto answer = std::make_shared<bool>(false);
    OnTkThread([this, answer] {
        RequireTarget();
        *answer = Key()->isInContinuousChange();
    });
    return *answer;
}
