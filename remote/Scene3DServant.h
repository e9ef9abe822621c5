// Scene3DServant: serves TERN_LAB::Scene3DBase for the one scene.  Its
// Create operations make a scene object of a registered class at a GeoRef,
// add it to the scene on the Tk thread and answer the reference of the new
// object's own interface; GetOrigin answers the scene origin.
//
// The scene's reference is published only when the configuration names a
// file for it (CorbaLink::PublishScene, sceneIorFilename); otherwise only the
// command link's reference leaves the process.
#ifndef KV_REMOTE_SCENE3DSERVANT_H
#define KV_REMOTE_SCENE3DSERVANT_H

#include <string>

#include "remote/RemoteServant.h"

class Scene3D;
class Object;

class Scene3DServant : public virtual POA_TERN_LAB::Scene3DBase, public RemoteServant {
public:
    explicit Scene3DServant(Scene3D* scene);

    // The scene's reference, activating its servant on first use (Tk thread).
    static TERN_LAB::Scene3DBase_ptr ReferenceOf(Scene3D* scene);

    TERN_LAB::PosableState_ptr CreatePosable(const char* className, const TERN_LAB::Vec3d geoRef) override;
    TERN_LAB::GutmExtern_ptr CreateGutm(const char* className, const TERN_LAB::Vec3d geoRef) override;
    TERN_LAB::XYZStreamBase_ptr CreateXYZStream(const char* className, const TERN_LAB::Vec3d geoRef) override;
    TERN_LAB::SwathStreamBase_ptr CreateSwathStream(const char* className,
                                                    const TERN_LAB::Vec3d geoRef) override;
    TERN_LAB::Vec3d_slice* GetOrigin() override;

    PortableServer::ServantBase* AsServant() override { return this; }

private:
    // Tk thread: steps 2 to 6 of remote creation; null when nothing was made.
    Object* Create(RemoteServant::Kind kind, const std::string& className, const double geoRef[3]);

    Scene3D* scene;
};

#endif
