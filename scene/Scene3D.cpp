// The scene: its objects, the passes over the objects, the frame
// tick and the script calls.  Its texture calls are in Scene3DTextures.cpp.
#include "scene/Scene3D.h"

#include <GL/gl.h>

#include <functional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/DrawBaseline.h"
#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/TclHost.h"
#include "pose/DottedAddress.h"
#include "scene/Extent.h"
#include "scene/Object.h"
#include "scene/ObjectInfoText.h"
#include "pose/ProjectionSpec.h"
#include "textures/TextureMap.h"

// Ties the object list to the frame cycle: the idle-pass event resets the pass marks, opens
// waiting sub-windows and updates the objects; drawing then goes through the draw pass, and the
// frame tick measures, purges and paces. The tick purges only when no progressive step ran, so a
// marked object can stay listed for some frames while the passes skip it. Loading, drawing and
// linked variables are forwarded to member parts, while the script hears of objects by Tcl words
// and the windows by posted events.
double InteractivityHint = 0.5;

namespace {
Scene3D* theScene = nullptr;
}  // namespace

Scene3D::Scene3D() : Interactor(0) { theScene = this; }

Scene3D::~Scene3D() {
    // A scene built later has already taken over the pointer, so an older one going away leaves it
    // alone.
    if (theScene == this) theScene = nullptr;
    DeleteRetired();
}

Scene3D* Scene3D::Instance() { return theScene; }

// ---- the object list ----

int Scene3D::AddObject(Object* object, Tcl_Interp* interp) {
    if (!object) return 1;
    // On failure the object is neither announced nor deleted here; the caller still has it.
    if (!objects.Append(object)) return 1;
    if (interp) {
        // Object 7 named "dem" is listed as "7 - dem", and without a name as "7 - ".
        std::string entry = std::to_string(object->GetId()) + " - " +
                            (object->GetName() ? object->GetName() : "");
        EvalTclWords({"addobj", entry});
    }
    WindowEventMediator().PostEvent(EventCode::ObjectAdded());
    return 0;
}

int Scene3D::ObjectCount() const { return objects.Count(); }

void Scene3D::RemoveObjects(Object* keep, bool notify) {
    bool removed = false;
    for (Node* p = objects.Head(); p;) {
        // Taken before anything is removed, as p may be unlinked below.
        Node* next = p->next;
        Object* object = p->object;
        // keep is unlinked even when it is not marked, but it is not deleted: whoever passed it
        // holds it from then on.
        if (object && (object->IsMarkedForDeletion() || object == keep)) {
            if (notify) EvalTclWords({"removeobj", std::to_string(object->GetId())});
            if (object != keep) {
                // The queue must let go of the object before the delete, or it would hold a
                // dangling pointer.
                followWindows.Drop(object);
                delete object;
            }
            objects.Unlink(p);
            removed = true;
        }
        p = next;
    }
    // Only a removal that emptied the list gets here, so purging an empty scene posts nothing.
    // Setting empty lets the next object placed fix a new origin.
    if (removed && !objects.Head()) {
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
        empty = 1;
        WindowEventMediator().PostEvent(EventCode::SceneCleared());
    }
}

void Scene3D::PurgeMarked(bool notify) {
    // The restart mark may name a node that is about to be unlinked, and ReleaseHighRes would
    // start from it.
    objects.ClearRestartNode();
    RemoveObjects(nullptr, notify);
    DeleteRetired();
}

void Scene3D::DeleteRetired() {
    std::vector<Object*> dying;
    // Swapped out first, so that an object retired while these are being deleted goes into the
    // emptied member and waits for the next call instead of disturbing the loop.
    dying.swap(retired);
    for (Object* o : dying) {
        followWindows.Drop(o);
        delete o;
    }
}

Object* Scene3D::GetObject(int id) { return objects.Find(id); }

void Scene3D::ShowObject(int id) {
    if (Object* o = GetObject(id)) {
        o->Show();
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
    }
}

void Scene3D::HideObject(int id) {
    if (Object* o = GetObject(id)) {
        o->Hide();
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
    }
}

int Scene3D::SaveObject(int id, const char* path) {
    Object* o = GetObject(id);
    return o ? o->SaveAs(path) : 1;
}

bool Scene3D::ObjectExtension(int id, std::string& out) {
    Object* o = GetObject(id);
    if (!o) return false;
    out = o->GetExtension();
    return true;
}

bool Scene3D::Rewind() { return objects.Rewind(); }

Object* Scene3D::NextObject() { return objects.Next(); }

Object* Scene3D::CurrentObject() { return objects.Current(); }

const char* Scene3D::GetObjectTypes() { return typeNames.Classes(); }

const char* Scene3D::GetObjectExtensions() { return typeNames.Types(); }

void Scene3D::ClearObjectInfo() { ObjectInfoText::Clear(); }

void Scene3D::AppendObjectInfo(const char* text, bool newline) { ObjectInfoText::Append(text, newline); }

void Scene3D::GetBounds(double out[6]) const {
    for (int i = 0; i < 6; ++i) out[i] = bounds[i];
}

bool Scene3D::FramingBounds(Object* only, double out[6]) {
    Extent box;
    double b[6];
    if (only) {
        if (only->GetWorldExtent(b)) box.AddBounds(b);
        return box.ToBounds(out);
    }
    // The mark is tested as well as visibility, because a marked object stays listed until the
    // next purge.
    for (Node* n = objects.Head(); n; n = n->next)
        if (n->object && n->object->IsVisible() && !n->object->IsMarkedForDeletion() && n->object->GetWorldExtent(b))
            box.AddBounds(b);
    return box.ToBounds(out);
}

// ---- placing ----

void Scene3D::PlaceNewObject(Object* object, bool applyTexture) {
    // Goes by the flag and not by the list, so the object may already be listed. The bounds are
    // those of the first object alone; later ones only take over the origin.
    if (empty) {
        object->GetLocalBounds(bounds);
        object->GetGeoRef(origin);
        object->SetGeoRefOrigin(origin);
        if (applyTexture) object->ApplyTexture();
        empty = 0;
    } else {
        object->SetGeoRefOrigin(origin);
    }
}

// ---- loading (SceneLoader) ----

Object* Scene3D::LoadObject(const char* file, Tcl_Interp* interp, const char* name, bool ownColours) {
    return loader.LoadObject(file, interp, name, ownColours);
}

void Scene3D::GiveOwnColourTable(Object* object, Tcl_Interp* interp) { loader.GiveOwnColourTable(object, interp); }

Object* Scene3D::NewObject(const char* type, Tcl_Interp* interp, const char* name, double x, double y, double z) {
    return loader.NewObject(type, interp, name, x, y, z);
}

Object* Scene3D::AddMadeObject(Object* object, Tcl_Interp* interp, const char* name, double x, double y,
                               double z) {
    return loader.AddMadeObject(object, interp, name, x, y, z);
}

TextureMap* Scene3D::LoadTexture(const char* file, Tcl_Interp* interp) { return loader.LoadTexture(file, interp); }

void Scene3D::LoadScene(const char* file, Tcl_Interp* interp) { loader.LoadScene(file, interp); }

int Scene3D::ReloadObject(Object* only) { return loader.ReloadObject(only); }

void Scene3D::FuseGutms(Object* only) { loader.FuseGutms(only); }

void Scene3D::SetVerticalScale(float value) {
    for (Node* p = objects.Head(); p; p = p->next)
        if (p->object) p->object->SetVerticalScale(value);
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}

// ---- passes ----

void Scene3D::UpdateAll() {
    // Without objects the texture frames do not advance either.
    if (!objects.Head()) return;
    // A reference to the list's own cursor, not a copy, so that a removal made inside Update shows
    // here. If the cursor was changed, the pass ends and the remaining objects wait for the next
    // one.
    Node*& cursor = objects.PassCursor();
    for (cursor = objects.Head(); cursor;) {
        Node* node = cursor;
        if (node->object && !node->object->IsMarkedForDeletion()) node->object->Update();
        // The cursor is cleared when its node went away during the update.
        cursor = (cursor == node) ? node->next : nullptr;
    }
    textureList.UpdateFrames();
}

void Scene3D::DrawObjects(const DrawContext& context) { pass.Interactive(context); }

bool Scene3D::DrawObjectsProgressive(int eye, const DrawContext& context) { return pass.Progressive(eye, context); }

void Scene3D::RestartDraw(Node* start) { pass.Restart(start); }

bool Scene3D::AcquireHighRes(TclHost* window) { return pass.AcquireHighRes(window); }

bool Scene3D::ReleaseHighRes(TclHost* window) { return pass.ReleaseHighRes(window); }

// ---- projection and linked variables ----

void Scene3D::UpdateProjectionName() {
    const char* full = nullptr;
    // ".PROJECTION.UTM" has 15 characters and becomes "UTM". A name of 12 characters or fewer is
    // kept whole, and a projection without an address or name gives an empty string.
    if (projection && projection->GetAddress()) full = projection->GetAddress()->FullName();
    if (!projection)
        projectionName = "<unknown>";
    else if (full && std::strlen(full) > 12)
        projectionName = full + 12;  // without the leading ".PROJECTION."
    else
        projectionName = full ? full : "";
    linked.SetProjectionName(projectionName);
}

int Scene3D::SetProjection(ProjectionSpec* spec, bool force) {
    // Setting the same projection again leaves its user count untouched. A different one is
    // refused with 1 unless forced, and a forced null drops the projection.
    if (spec == projection) return 0;
    if (projection && !force) return 1;
    if (projection) projection->RemoveUser();
    projection = spec;
    if (projection) projection->AddUser();
    UpdateProjectionName();
    return 0;
}

void Scene3D::CreateTclVariables(Tcl_Interp* interp, TclHost* linker) {
    // Passes addresses of members and of a global, so these must stay in place for as long as the
    // variables are linked.
    linked.Link(interp, linker, {pass.HolderValue(), pass.DrewLowResMark(), &InteractivityHint}, projectionName);
}

// ---- events and the frame tick ----

int Scene3D::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!(code & EV_APPLICATION)) return 0;
    if (code == IdlePassBegin) {
        // Comes first, so that the marks the frame tick reads tell only of drawing since this
        // point.
        pass.BeginIdlePass();
        followWindows.OpenAll();
        UpdateAll();
        return 1;
    }
    if (code == FrameTick) {
        OnFrameTick(event);
        return 1;
    }
    if (code == EventCode::TextureChanged()) {
        // Without an event the texture is null, which RefreshTextureUsers ignores. The answer is 0
        // although the event was acted on.
        RefreshTextureUsers(event ? reinterpret_cast<TextureMap*>(event->datum1) : nullptr);
        return 0;
    }
    return 0;
}

void Scene3D::OnFrameTick(InteractionEvent* event) {
    governor.MeasureFrame();
    // The event's datum1 decides whether the script is told of each removal.
    if (!pass.ProgressiveRan()) PurgeMarked(event && event->datum1 != 0);
    RemoveGivenUpTextures();
    // The list is tested again because the purge may just have emptied it, and an interactive pass
    // sets its mark even with nothing to draw.
    if (pass.DrewLowRes() && objects.Head()) governor.PaceFrame();
}
