// The servants of the scene objects that clients fill remotely: a terrain
// grid (TERN_LAB::GutmExtern), a sounding stream (TERN_LAB::XYZStreamBase)
// and a swath stream (TERN_LAB::SwathStreamBase).  Each serves one object
// and runs the object's operation of the same name on the Tk thread; the
// object's pose state is the key that ends the servant with the object.
//
// Received data is checked and copied on the worker, so the Tk thread owns
// everything it reads; the terrain grid's fill is done here through the
// grid's public arrays.
#ifndef KV_REMOTE_OBJECTSERVANTS_H
#define KV_REMOTE_OBJECTSERVANTS_H

#include "remote/RemoteServant.h"

class Object;

class GutmServant : public virtual POA_TERN_LAB::GutmExtern, public RemoteServant {
public:
    explicit GutmServant(Object* gutm);
    static TERN_LAB::GutmExtern_ptr ReferenceOf(Object* gutm);
    void CreateGutm(const TERN_LAB::GutmData& grid) override;
    PortableServer::ServantBase* AsServant() override { return this; }

private:
    Object* target;
};

class XYZStreamServant : public virtual POA_TERN_LAB::XYZStreamBase, public RemoteServant {
public:
    explicit XYZStreamServant(Object* stream);
    static TERN_LAB::XYZStreamBase_ptr ReferenceOf(Object* stream);
    void Initialize(CORBA::Float resolution, const char* handler) override;
    void InitializeWA(CORBA::Double radius) override;
    void SendPoints(const TERN_LAB::Vec3fSeq& points) override;
    PortableServer::ServantBase* AsServant() override { return this; }

private:
    Object* target;
};

class SwathStreamServant : public virtual POA_TERN_LAB::SwathStreamBase, public RemoteServant {
public:
    explicit SwathStreamServant(Object* stream);
    static TERN_LAB::SwathStreamBase_ptr ReferenceOf(Object* stream);
    void Initialize(CORBA::Float resolution, const char* handler) override;
    void SendSwath(const TERN_LAB::SwathData& swath) override;
    PortableServer::ServantBase* AsServant() override { return this; }

private:
    Object* target;
};

#endif
