// The scene: its objects, loading, the passes over the objects, the frame
// tick and the script calls.  Its texture calls are in Scene3DTextures.cpp.
#include "scene/Scene3D.h"
#include "scene/FileReader.h"

#include <GL/gl.h>

#include <functional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/DrawBaseline.h"
#include "core/DrawContext.h"
#include "core/FileExtension.h"
#include "core/FileCheck.h"
#include "core/InputMediator.h"
#include "core/Messages.h"
#include "core/TclHost.h"
#include "pose/DottedAddress.h"
#include "scene/Extent.h"
#include "scene/Object.h"
#include "scene/ObjectInfoText.h"
#include "scene/ObjectTypeRegistry.h"
#include "scene/SceneFileGlue.h"
#include "pose/PosableStateBase.h"
#include "scene/FrameNotes.h"
#include "pose/ProjectionSpec.h"
#include "textures/RasterFiles.h"
#include "textures/TextureMap.h"

double InteractivityHint = 0.5;

namespace {
Scene3D* theScene = nullptr;
}  // namespace

Scene3D::Scene3D() : Interactor(0) { theScene = this; }

Scene3D::~Scene3D() {
    if (theScene == this) theScene = nullptr;
    DeleteRetired();
}

Scene3D* Scene3D::Instance() { return theScene; }

// ---- the object list ----

int Scene3D::AddObject(Object* object, Tcl_Interp* interp) {
    if (!object) return 1;
    if (!objects.Append(object)) return 1;
    if (interp) {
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
        Node* next = p->next;
        Object* object = p->object;
        if (object && (object->IsMarkedForDeletion() || object == keep)) {
            if (notify) EvalTclWords({"removeobj", std::to_string(object->GetId())});
            if (object != keep) {
                followWindows.Drop(object);
                delete object;
            }
            objects.Unlink(p);
            removed = true;
        }
        p = next;
    }
    if (removed && !objects.Head()) {
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
        empty = 1;
        WindowEventMediator().PostEvent(EventCode::SceneCleared());
    }
}

void Scene3D::PurgeMarked(bool notify) {
    objects.ClearRestartNode();
    RemoveObjects(nullptr, notify);
    DeleteRetired();
}

void Scene3D::DeleteRetired() {
    std::vector<Object*> dying;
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
    for (Node* n = objects.Head(); n; n = n->next)
        if (n->object && n->object->IsVisible() && !n->object->IsMarkedForDeletion() && n->object->GetWorldExtent(b))
            box.AddBounds(b);
    return box.ToBounds(out);
}

// ---- loading ----

namespace {

// Why no reader takes file: what GDAL makes of it when it opens it (as no
// grid), GDAL's reason when one of its drivers took the file and failed, the
// driver that claims it when none could open it, else how the file begins.
std::string NoReaderTakes(const std::string& file) {
    RasterSource source;
    source.path = file;
    RasterSurvey survey;
    std::string reason;
    if (RasterFiles::Survey(source, survey, &reason))
        return "a " + survey.driver + " raster of " + std::to_string(survey.bands) +
               " bands, no grid of one band of heights (pictures are shown from .tif and .jpg files)";
    if (!NoRasterDriverKnows(reason)) return "cannot be read through GDAL: " + reason;
    const std::string driver = RasterFiles::DriverClaiming(file);
    if (!driver.empty())
        return "looks like a " + driver + " file, but GDAL cannot open it (damaged or cut short?)";
    return FileCheck::UnknownKind(file);
}

}  // namespace

void Scene3D::PlaceNewObject(Object* object, bool applyTexture) {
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

Object* Scene3D::LoadObject(const char* file, Tcl_Interp* interp, const char* name, bool ownColours) {
    // What the readers report without naming a file is about this one.
    Messages::Scope context(file ? file : "");
    // A subdataset's GDAL name (NETCDF:"survey.nc":depth) has no extension
    // of its own: the fallback reader, GDAL's, reads it.
    const bool gdalDataset = file && FileCheck::IsGdalName(file) && std::strncmp(file, "/vsi", 4) != 0;
    if (!FileExtension::DotIn(file) && !gdalDataset) {
        std::fprintf(stderr, "No object loaded!\n");
        Messages::Refuse(file ? file : "", "No object loaded! (the name has no extension to tell its kind)");
        return nullptr;
    }
    // A missing file is said to be missing, before any reader guesses at
    // what it would have been.
    const std::string problem = FileCheck::Problem(file);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", file, problem.c_str());
        Messages::Refuse(file, problem);
        return nullptr;
    }
    // Which class reads the file is FileReader's one answer.
    const FileReader reader = FileReader::For(file);
    if (reader.kind == FileReader::Kind::Scene) {
        LoadScene(file, interp);
        return nullptr;
    }
    // A texture's own reader says why it refuses a file.
    const bool textureKind = reader.kind == FileReader::Kind::Texture;
    if (TextureMap* texture = textureKind ? LoadTexture(file, interp) : nullptr) {
        // A picture or movie given by itself stands nowhere in the scene.
        // That it draws nothing is said first: it is what the user sees.
        const std::vector<Messages::Message> reading = context.Take();
        const int kind = texture->GetKind();
        if (kind == TEXTURE_IMAGE) {
            RasterSurvey survey;
            RasterSource source;
            source.path = file;
            FrameNotes::Show(FrameNotes::PictureAlone(file, RasterFiles::Survey(source, survey) ? survey.bands : 0));
        } else if (kind == TEXTURE_MOVIE) {
            Messages::Warn(file, "a movie is shown as a texture only: it appears draped over terrain once it is "
                                 "the scene's texture (double-click it in the Textures list)");
        }
        std::vector<Messages::Message> told = context.Take();
        told.insert(told.end(), reading.begin(), reading.end());
        Messages::Pass(Messages::WentOn(told, file));
        return nullptr;
    }

    // What the file holds decides where two readers share an extension,
    // and files of extensions no reader knows go to the fallback reader.
    const ObjectTypeRecord* record = textureKind ? FileReader::ForObject(file).record : reader.record;
    Object* object = (record && record->factory) ? record->factory() : nullptr;
    if (!object) {
        std::fprintf(stderr, "No object loaded!\n");
        // A texture's reader has said why already.
        if (!textureKind) Messages::Refuse(file, record ? "No object loaded!" : NoReaderTakes(file));
        return nullptr;
    }
    if (object->SetFilePath(file) != 0) {
        delete object;
        Messages::Refuse(file, "out of memory for its name");
        return nullptr;
    }
    // No Show here: a new object is visible unless its class starts it
    // hidden (an averaging overview), and its file may hide it too.
    object->SetSceneTextureSlot(textureList.CurrentSlot());
    if (object->Read() != 0) {
        // The reader said why; this is for one that did not.
        Messages::Refuse(file, std::string("the ") + (record->className ? record->className : "object") +
                                   " reader cannot read it");
        delete object;
        return nullptr;
    }
    if (name) object->SetName(name);
    AddObject(object, interp);
    PlaceNewObject(object, true);
    if (ownColours) GiveOwnColourTable(object, interp);
    Messages::Pass(Messages::WentOn(context.Take(), file));
    return object;
}

Object* Scene3D::NewObject(const char* type, Tcl_Interp* interp, const char* name, double x,
                           double y, double z) {
    const ObjectTypeRecord* record = nullptr;
    if (type && type[0] == '.')
        record = ObjectTypeRegistry::FindByType(type + 1);
    else if (type)
        record = ObjectTypeRegistry::FindByClass(type);
    Object* object = (record && record->factory) ? record->factory() : nullptr;
    if (!object) {
        std::fprintf(stderr, "No object created!\n");
        return nullptr;
    }
    return AddMadeObject(object, interp, name, x, y, z);
}

Object* Scene3D::AddMadeObject(Object* object, Tcl_Interp* interp, const char* name, double x, double y,
                               double z) {
    if (name) object->SetName(name);
    object->SetSceneTextureSlot(textureList.CurrentSlot());
    double g[3] = {x, y, z};
    object->SetGeoRef(g);
    AddObject(object, interp);
    PlaceNewObject(object, true);
    return object;
}

void Scene3D::LoadScene(const char* file, Tcl_Interp* interp) { LoadSceneFile(*this, file, interp); }

int Scene3D::ReloadObject(Object* only) {
    if (only && only->IsMarkedForDeletion()) return 1;
    bool found = false;
    bool replaced = false;
    for (Node* p = objects.Head(); p; p = p->next) {
        Object* old = p->object;
        if (!old || (only && old != only)) continue;
        found = true;
        // A deleted object leaves at the next tick: reloading every object
        // must not bring it back.
        if (old->IsMarkedForDeletion()) continue;
        const ObjectTypeRecord* record = old->GetTypeRecord();
        Object* fresh = (record && record->factory) ? record->factory() : nullptr;
        if (!fresh) continue;
        std::string path = old->GetFullPath();
        if (path.empty() || fresh->SetFilePath(path.c_str()) != 0) {
            Messages::RefusePrinted("Error finding original file!\n");
            delete fresh;
            continue;
        }
        fresh->SetSceneTextureSlot(textureList.CurrentSlot());
        fresh->SetOwnTexture(old->GetOwnTexture());
        if (old->IsVisible())
            fresh->Show();
        else
            fresh->Hide();
        if (fresh->Read() != 0) {
            Messages::RefusePrinted("Error reloading object!\n");
            delete fresh;
            continue;
        }
        // The old object leaves the naming tree now, so the name reaches the
        // new one, but is deleted only at the next frame tick: its own Tell
        // ("reload") may be what called us.
        std::string oldName = old->GetName() ? old->GetName() : "";
        if (PosableStateBase* s = old->GetPosableState())
            if (DottedAddress* n = s->GetAddress()) s->ClearNode(n);
        fresh->SetName(oldName.c_str());
        fresh->SetGeoRefOrigin(origin);
        fresh->AdoptIdOf(old);
        old->MarkForDeletion();
        if (Object::SelectedObject == old) Object::SelectedObject = nullptr;
        retired.push_back(old);
        p->object = fresh;
        replaced = true;
    }
    if (replaced) WindowEventMediator().PostEvent(EventCode::SceneChanged());
    return (only && !found) ? 1 : 0;
}

void Scene3D::FuseGutms(Object* only) {
    std::vector<Object*> grids;
    for (Node* p = objects.Head(); p; p = p->next)
        if (p->object && p->object->GetExtension() == "gutm") grids.push_back(p->object);
    for (Object* a : grids)
        for (Object* b : grids) {
            if (a == b) continue;
            if (only && a != only && b != only) continue;
            double ba[6], bb[6];
            a->GetWorldBounds(ba);
            b->GetWorldBounds(bb);
            bool overlapY = ba[1] <= bb[0] && bb[1] <= ba[0];
            bool overlapX = ba[3] <= bb[2] && bb[3] <= ba[2];
            if (overlapX && overlapY) {
                a->Fuse(b);
                std::fprintf(stderr, "%s %s\n", a->GetFileName() ? a->GetFileName() : "",
                             b->GetFileName() ? b->GetFileName() : "");
            }
        }
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}

void Scene3D::SetVerticalScale(float value) {
    for (Node* p = objects.Head(); p; p = p->next)
        if (p->object) p->object->SetVerticalScale(value);
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}

// ---- passes ----

void Scene3D::UpdateAll() {
    if (!objects.Head()) return;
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
    if (spec == projection) return 0;
    if (projection && !force) return 1;
    if (projection) projection->RemoveUser();
    projection = spec;
    if (projection) projection->AddUser();
    UpdateProjectionName();
    return 0;
}

void Scene3D::CreateTclVariables(Tcl_Interp* interp, TclHost* linker) {
    linked.Link(interp, linker, {pass.HolderValue(), pass.DrewLowResMark(), &InteractivityHint}, projectionName);
}

// ---- events and the frame tick ----

int Scene3D::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!(code & EV_APPLICATION)) return 0;
    if (code == IdlePassBegin) {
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
        RefreshTextureUsers(event ? reinterpret_cast<TextureMap*>(event->datum1) : nullptr);
        return 0;
    }
    return 0;
}

void Scene3D::OnFrameTick(InteractionEvent* event) {
    governor.MeasureFrame();
    if (!pass.ProgressiveRan()) PurgeMarked(event && event->datum1 != 0);
    RemoveGivenUpTextures();
    if (pass.DrewLowRes() && objects.Head()) governor.PaceFrame();
}
