// PosableStateServant: serves TERN_LAB::PosableState for one pose state.
// Each operation runs the state's operation of the same name on the Tk
// thread; the IDL pose record is converted field by field.
#ifndef KV_REMOTE_POSABLESTATESERVANT_H
#define KV_REMOTE_POSABLESTATESERVANT_H

#include "remote/RemoteServant.h"
#include "pose/PoseInfo.h"

class PosableStateServant : public virtual POA_TERN_LAB::PosableState, public RemoteServant {
public:
    explicit PosableStateServant(PosableStateBase* state);

    // The state's reference, made on first use (Tk thread).
    static TERN_LAB::PosableState_ptr ReferenceOf(PosableStateBase* state);

    TERN_LAB::PoseInfo getPoseInfo(CORBA::ULong mask) override;
    void setPoseInfo(const TERN_LAB::PoseInfo& pose, CORBA::ULong mask) override;
    void setPoseInfoFromTo(CORBA::ULong fromMask, CORBA::ULong toMask) override;
    void offsetPoseInfoBy(const TERN_LAB::PoseInfo& pose, CORBA::ULong mask) override;
    void unsetPoseInfo(CORBA::ULong mask) override;
    TERN_LAB::PoseInfo getFocusInfoUsing(const TERN_LAB::PoseInfo& pose) override;
    TERN_LAB::PoseInfo getContextInfoUsing(const TERN_LAB::PoseInfo& pose) override;
    void setContinuousChange(CORBA::Boolean on) override;
    CORBA::Boolean isInContinuousChange() override;

    PortableServer::ServantBase* AsServant() override { return this; }

    // The two forms of the pose record.
    static ::PoseInfo FromWire(const TERN_LAB::PoseInfo& in);
    static TERN_LAB::PoseInfo ToWire(const ::PoseInfo& in);
};

#endif
