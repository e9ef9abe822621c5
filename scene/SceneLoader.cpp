// The scene's loading: files by the class that reads them, made objects,
// reloads and the fusing of GUTM grids, with the refusals the user sees.
#include "scene/SceneLoader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileCheck.h"
#include "core/FileExtension.h"
#include "core/InputMediator.h"
#include "core/Messages.h"
#include "pose/DottedAddress.h"
#include "pose/PosableStateBase.h"
#include "pose/ProjectionSpec.h"
#include "pose/UtmZoneTable.h"
#include "scene/FileReader.h"
#include "scene/FrameNotes.h"
#include "scene/Object.h"
#include "scene/ObjectTypeRegistry.h"
#include "scene/Scene3D.h"
#include "scene/SceneFileGlue.h"
#include "scene/SceneFrame.h"
#include "textures/RasterFiles.h"
#include "textures/TextureMap.h"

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

Object* SceneLoader::LoadObject(const char* file, Tcl_Interp* interp, const char* name, bool ownColours) {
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
    object->SetSceneTextureSlot(scene.CurrentTextureSlot());
    if (object->Read() != 0) {
        // The reader said why; this is for one that did not.
        Messages::Refuse(file, std::string("the ") + (record->className ? record->className : "object") +
                                   " reader cannot read it");
        delete object;
        return nullptr;
    }
    if (name) object->SetName(name);
    scene.AddObject(object, interp);
    scene.PlaceNewObject(object, true);
    if (ownColours) GiveOwnColourTable(object, interp);
    Messages::Pass(Messages::WentOn(context.Take(), file));
    return object;
}

Object* SceneLoader::NewObject(const char* type, Tcl_Interp* interp, const char* name, double x,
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

Object* SceneLoader::AddMadeObject(Object* object, Tcl_Interp* interp, const char* name, double x, double y,
                               double z) {
    if (name) object->SetName(name);
    object->SetSceneTextureSlot(scene.CurrentTextureSlot());
    double g[3] = {x, y, z};
    object->SetGeoRef(g);
    scene.AddObject(object, interp);
    scene.PlaceNewObject(object, true);
    return object;
}

void SceneLoader::LoadScene(const char* file, Tcl_Interp* interp) { LoadSceneFile(scene, file, interp); }

int SceneLoader::ReloadObject(Object* only) {
    if (only && only->IsMarkedForDeletion()) return 1;
    bool found = false;
    bool replaced = false;
    for (Scene3D::Node* p = scene.Head(); p; p = p->next) {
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
        fresh->SetSceneTextureSlot(scene.CurrentTextureSlot());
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
        fresh->SetGeoRefOrigin(scene.GetOrigin());
        fresh->AdoptIdOf(old);
        old->MarkForDeletion();
        if (Object::SelectedObject == old) Object::SelectedObject = nullptr;
        scene.retired.push_back(old);
        p->object = fresh;
        replaced = true;
    }
    if (replaced) WindowEventMediator().PostEvent(EventCode::SceneChanged());
    return (only && !found) ? 1 : 0;
}

void SceneLoader::FuseGutms(Object* only) {
    std::vector<Object*> grids;
    for (Scene3D::Node* p = scene.Head(); p; p = p->next)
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

void SceneLoader::GiveOwnColourTable(Object* object, Tcl_Interp* interp) {
    if (!object || object->GetOwnTexture()) return;
    TextureMap* table = object->MakeOwnColourTable();
    if (!table) return;
    const std::string base = std::string(object->GetName() ? object->GetName() : "object") + "_heights";
    std::string name = base;
    for (int n = 2; scene.FindTexture(name.c_str()); ++n) name = base + "_" + std::to_string(n);
    table->SetName(name.c_str());
    if (scene.AddTexture(table, interp) != 0) {
        delete table;
        return;
    }
    object->SetOwnTexture(table);
}

TextureMap* SceneLoader::LoadTexture(const char* file, Tcl_Interp* interp) {
    const std::string path = file ? file : "";
    Messages::Scope context(path);
    TextureMap* t = TextureMap::CreateForFile(file);
    if (!t) {
        Messages::Refuse(path, "not a texture this viewer reads (a colour table, grid, lattice, picture or movie)");
        return nullptr;
    }
    const std::string problem = FileCheck::Problem(path);
    if (!problem.empty()) {
        delete t;
        Messages::Refuse(path, problem);
        return nullptr;
    }
    // The same file again is a duplicate of the texture it gave, whatever
    // name that took since (a scene file names its textures): it loads as a
    // fresh copy (the table as the file holds it, beside an edited one),
    // and the user is told, since the list shows two rows alike.
    if (const TextureMap* same = scene.TextureOfFile(path)) {
        const char* had = same->GetName();
        Messages::Warn(path, std::string("is loaded already (the texture \"") + (had ? had : "") +
                                 "\"): this is a duplicate, a second copy of it");
    }
    // A picture of known coordinate system is placed into the scene's
    // frame, or brings the frame into an empty scene.
    DrapeFrame frame;
    frame.target = SceneFrame::Definition(scene.GetProjection());
    frame.utmZone = SceneFrame::UtmZoneOf(scene.GetProjection());
    t->SetDrapeFrame(frame);
    if (t->SetFilePath(file) != 0 || t->Load() != 0) {
        delete t;
        // The texture's reader said why; this is for one that did not.
        Messages::Refuse(path, "cannot be read as a texture");
        return nullptr;
    }
    // Textures are known by name (a scene file's objects name theirs): a
    // second one of the same name would leave the objects guessing.
    const char* name = t->GetName();
    if (name && scene.FindTexture(name)) {
        Messages::Refuse(path, std::string("a texture named \"") + name +
                                   "\" is loaded already (File > Clear Scene empties the scene for a fresh load)");
        delete t;
        return nullptr;
    }
    if (!scene.GetProjection() && t->BroughtZone() > 0) {
        ProjectionSpec::CreateStandardProjections();
        scene.SetProjection(UtmZoneTable[t->BroughtZone()], false);
    }
    if (!t->ReprojectedFrom().empty())
        FrameNotes::Show(FrameNotes::Reprojected(t->GetFileName() ? t->GetFileName() : "", t->ReprojectedFrom(),
                                                 SceneFrame::Name(scene.GetProjection())));
    if (scene.AddTexture(t, interp) != 0) {
        delete t;
        Messages::Refuse(path, "cannot join the scene's textures");
        return nullptr;
    }
    Messages::Pass(Messages::WentOn(context.Take(), path));
    return t;
}

