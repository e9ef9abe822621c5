// Scene3DServant: remote creation of scene objects and the scene origin.
#include "remote/Scene3DServant.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "core/StatusLine.h"
#include "core/TclHost.h"
#include "remote/ObjectServants.h"
#include "remote/PosableStateServant.h"
#include "scene/Object.h"
#include "scene/ObjectTypeRegistry.h"
#include "scene/Scene3D.h"
#include "soundings/SwathStream.h"
#include "soundings/XYZStream.h"

// Lets a remote client create scene objects and read the scene origin. Each public operation
// checks and copies its arguments, hands a job to the Tk thread, and reads the outcome from
// storage it shares with that job. The four creating operations differ in the kind they pass to
// Create, which does the class check, the bounds check and the placing, and in the servant type
// that wraps the result. A null from Create becomes a nil reference for the client, while a full
// bound becomes an exception.
Scene3DServant::Scene3DServant(Scene3D* scene) : RemoteServant(Kind::Scene, scene, nullptr), scene(scene) {}

TERN_LAB::Scene3DBase_ptr Scene3DServant::ReferenceOf(Scene3D* scene) {
    if (!scene) return TERN_LAB::Scene3DBase::_nil();
    // The _var releases the reference that Activate answered, and _narrow returns a separate one
    // that passes to the caller.
    CORBA::Object_var object = RemoteServants::Instance().Activate(new Scene3DServant(scene));
    return TERN_LAB::Scene3DBase::_narrow(object);
}

// The class each Create operation accepts ("" for CreatePosable: any).
static const char* RequiredClass(RemoteServant::Kind kind) {
    switch (kind) {
    case RemoteServant::Kind::Gutm: return "Gutm";
    case RemoteServant::Kind::XYZStream: return "XYZStream";
    case RemoteServant::Kind::SwathStream: return "SwathStream";
    default: return "";
    }
}

// Says why a request met its bound, in the status line and on the error
// stream, and answers the client NO_RESOURCES.
[[noreturn]] static void Refuse(RemoteBounds::Kind full, unsigned limit, const std::string& className) {
    const std::string text = RemoteBounds::RefusalText(full, limit, className);
    std::fprintf(stderr, "%s\n", text.c_str());
    StatusLine::Show(text);
    // COMPLETED_NO holds at both calls in Create: one comes before the factory runs, the other
    // after the new object has been deleted.
    throw CORBA::NO_RESOURCES(0, CORBA::COMPLETED_NO);
}

// Null covers an unknown class, a class the operation does not accept, a GeoRef that is not finite
// and a factory that made nothing. In all these cases the scene is left as it was.
Object* Scene3DServant::Create(RemoteServant::Kind kind, const std::string& className, const double geoRef[3]) {
    RequireTarget();
    if (kind == Kind::PosableState) std::cerr << "Scene3D::CreatePosable\n";
    const ObjectTypeRecord* record = ObjectTypeRegistry::FindByClass(className);
    if (!record || !record->factory) return nullptr;
    const char* required = RequiredClass(kind);
    // For example, CreateGutm with the registered class "XYZStream" stops here, before its factory
    // runs, while CreatePosable passes with either name.
    if (*required && className != required) return nullptr;
    // A GeoRef that is not finite would misplace the object and, as the first
    // of a scene, set the origin that places every later one.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(geoRef[i])) {
            std::cerr << "Not creating a " << className << ": its GeoRef must be three finite numbers\n";
            return nullptr;
        }
    RemoteBounds& bounds = RemoteServants::Instance().Bounds();
    RemoteBounds::Kind full = RemoteBounds::Objects;
    unsigned limit = 0;
    // Asks first for a plain object, neither stream nor window, so that a bound already met on
    // that count refuses before the factory does any work.
    if (!bounds.Admits(false, false, TclHost::Interp, &full, &limit)) Refuse(full, limit, className);
    // Made first and looked at: what it is and whether it asked for a window
    // decide the slots it takes.  Refused, it goes before anyone has seen it.
    Object* object = record->factory();
    if (!object) return nullptr;
    const bool stream = dynamic_cast<XYZStream*>(object) || dynamic_cast<SwathStream*>(object);
    const bool window = scene->FollowWindows().Has(object);
    if (!bounds.Admits(stream, window, TclHost::Interp, &full, &limit)) {
        // The object leaves the follow windows before it is deleted, so they keep no pointer to
        // freed memory. Refuse throws, so both steps have to come before it.
        scene->FollowWindows().Drop(object);
        delete object;
        Refuse(full, limit, className);
    }
    if (kind == Kind::XYZStream || kind == Kind::SwathStream) std::cerr << "Object created\n";
    if (kind != Kind::Gutm) {
        std::fprintf(stderr, "Setting the object's GeoRef: %f %f %f\n", geoRef[0], geoRef[1], geoRef[2]);
        std::cerr << "Ready to add object\n";
    }
    // The scene's own placing: texture slot, GeoRef, AddObject (with the
    // script's addobj), Show and the origin rule.
    scene->AddMadeObject(object, TclHost::Interp, nullptr, geoRef[0], geoRef[1], geoRef[2]);
    // The bounds know the object by its posable state's address where it has one, and otherwise by
    // its own. This runs after AddMadeObject, so only an object that was placed is noted.
    const void* key = object->GetPosableState();
    bounds.Note(key ? key : object, stream, window);
    return object;
}

TERN_LAB::PosableState_ptr Scene3DServant::CreatePosable(const char* className, const TERN_LAB::Vec3d geoRef) {
    const std::string name = RemoteServants::CheckName("Scene3D::CreatePosable", className);
    // The array parameter is really a pointer to the caller's data. The local array is captured by
    // value, so the job holds its own three numbers.
    double g[3] = {geoRef[0], geoRef[1], geoRef[2]};
    // Shared between worker and job, so a job that ends after its caller has stopped waiting still
    // writes to live storage.
    auto answer = std::make_shared<TERN_LAB::PosableState_var>();
    OnTkThread([this, name, g, answer] {
        Object* object = Create(Kind::PosableState, name, g);
        if (!object) return;
        std::cerr << "Returning POS pointer\n";
        *answer = PosableStateServant::ReferenceOf(object->GetPosableState());
    });
    if (CORBA::is_nil(answer->in())) return TERN_LAB::PosableState::_nil();
    // The shared _var releases its own reference when the last holder goes, so the client's answer
    // needs one of its own.
    return TERN_LAB::PosableState::_duplicate(answer->in());
}

TERN_LAB::GutmExtern_ptr Scene3DServant::CreateGutm(const char* className, const TERN_LAB::Vec3d geoRef) {
    const std::string name = RemoteServants::CheckName("Scene3D::CreateGutm", className);
    double g[3] = {geoRef[0], geoRef[1], geoRef[2]};
    auto answer = std::make_shared<TERN_LAB::GutmExtern_var>();
    OnTkThread([this, name, g, answer] {
        Object* object = Create(Kind::Gutm, name, g);
        // The servant is built on the object itself here, not on its posable state as in
        // CreatePosable.
        if (object) *answer = GutmServant::ReferenceOf(object);
    });
    if (CORBA::is_nil(answer->in())) return TERN_LAB::GutmExtern::_nil();
    return TERN_LAB::GutmExtern::_duplicate(answer->in());
}

TERN_LAB::XYZStreamBase_ptr Scene3DServant::CreateXYZStream(const char* className, const TERN_LAB::Vec3d geoRef) {
    const std::string name = RemoteServants::CheckName("Scene3D::CreateXYZStream", className);
    double g[3] = {geoRef[0], geoRef[1], geoRef[2]};
    auto answer = std::make_shared<TERN_LAB::XYZStreamBase_var>();
    OnTkThread([this, name, g, answer] {
        Object* object = Create(Kind::XYZStream, name, g);
        if (object) *answer = XYZStreamServant::ReferenceOf(object);
    });
    if (CORBA::is_nil(answer->in())) return TERN_LAB::XYZStreamBase::_nil();
    return TERN_LAB::XYZStreamBase::_duplicate(answer->in());
}

TERN_LAB::SwathStreamBase_ptr Scene3DServant::CreateSwathStream(const char* className,
                                                                const TERN_LAB::Vec3d geoRef) {
    const std::string name = RemoteServants::CheckName("Scene3D::CreateSwathStream", className);
    double g[3] = {geoRef[0], geoRef[1], geoRef[2]};
    auto answer = std::make_shared<TERN_LAB::SwathStreamBase_var>();
    OnTkThread([this, name, g, answer] {
        // A refusal at the bound reaches the client; a failure to serve
        // the stream made is reported here.
        Object* object = Create(Kind::SwathStream, name, g);
        // Create stays outside the try so that NO_RESOURCES passes through. When ReferenceOf
        // throws, the stream is already in the scene and the client gets nil.
        try {
            if (object) *answer = SwathStreamServant::ReferenceOf(object);
        } catch (const CORBA::Exception&) {
            std::cerr << "Uncaught CORBA exception in Scene3D::CreateSwathStream" << std::endl;
        }
    });
    if (CORBA::is_nil(answer->in())) return TERN_LAB::SwathStreamBase::_nil();
    return TERN_LAB::SwathStreamBase::_duplicate(answer->in());
}

TERN_LAB::Vec3d_slice* Scene3DServant::GetOrigin() {
    auto origin = std::make_shared<std::array<double, 3>>();
    OnTkThread([this, origin] {
        // Checked inside the job, because the scene may be used on the Tk thread only.
        RequireTarget();
        const double* o = scene->GetOrigin();
        for (int i = 0; i < 3; ++i) (*origin)[i] = o[i];
        std::fprintf(stderr, "Origin: %f , %f , %f\n", o[0], o[1], o[2]);
    });
    // Allocated once the job is over, so an exception from it leaves nothing to free. The caller
    // owns the returned slice.
    TERN_LAB::Vec3d_slice* result = TERN_LAB::Vec3d_alloc();
    for (int i = 0; i < 3; ++i) result[i] = (*origin)[i];
    return result;
}
