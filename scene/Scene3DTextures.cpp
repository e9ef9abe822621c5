// The scene's texture calls: taking out, the current texture and the
// objects that drape each (the list itself is SceneTextureList; loading a
// texture is SceneLoader's).
#include "scene/Scene3D.h"
#include "core/NumberReaders.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "core/InputMediator.h"
#include "core/Messages.h"
#include "core/TclHost.h"
#include "core/UtmFrame.h"
#include "scene/FrameNotes.h"
#include "scene/Object.h"
#include "pose/ProjectionSpec.h"
#include "scene/SceneFrame.h"
#include "textures/Clut.h"
#include "textures/ImageMap.h"
#include "textures/TextureMap.h"

int Scene3D::AddTexture(TextureMap* texture, Tcl_Interp* interp) {
    (void)interp;  // the script hears of every texture, whoever asks
    return textureList.Add(texture);
}

// Takes the texture out of the scene: the objects that named it fall back
// to the scene's current texture (as for a name a scene file does not
// hold), a current texture gone gives way to the first one left, and the
// script's list loses its row, so that lists and saved scenes name only
// what exists.  The texture itself goes at the start of the next drawing
// pass, its store on the card and its texels with it (its binding may be
// on the stack now); a colour table is kept, as the colour-table editor
// may still hold it.
int Scene3D::RemoveTexture(int id) {
    TextureMap* gone = GetTexture(id);
    if (!gone) return 1;
    textureList.Take(gone);
    for (Node* p = objects.Head(); p; p = p->next)
        if (p->object && p->object->GetOwnTexture() == gone) p->object->SetOwnTexture(nullptr);
    if (textureList.Current() == gone) {
        textureList.SetCurrent(textureList.First());
        for (Node* p = objects.Head(); p; p = p->next)
            if (p->object) p->object->ApplyTexture();
    }
    if (gone->GetKind() != TEXTURE_CLUT) {
        textureList.Retire(gone);
        // It is deleted at the start of the next drawing pass: one must come
        // even when nothing else changes (a scene cleared while idle kept its
        // pictures' store until the view next moved).
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
    }
    EvalTclWordsIfDefined({"removetexture", std::to_string(id)});
    return 0;
}

int Scene3D::RefileTexture(TextureMap* texture, const char* path) {
    if (!texture || !path || !textureList.Get(texture->GetSerialId())) return 1;
    texture->SetFilePath(path);
    return textureList.Retitle(texture) ? 0 : 1;
}

void Scene3D::RemoveGivenUpTextures() {
    for (int id : textureList.NamedIds())
        if (TextureMap* t = GetTexture(id); t && t->GivenUp()) RemoveTexture(id);
}

void Scene3D::RemoveLoadedTextures() {
    for (int id : textureList.NamedIds()) RemoveTexture(id);
}

TextureMap* Scene3D::GetTexture(int id) { return textureList.Get(id); }

TextureMap* Scene3D::GetTextureAt(int index) { return textureList.At(index); }

TextureMap* Scene3D::TextureOfFile(const std::string& path) { return textureList.OfFile(path); }

TextureMap* Scene3D::FindTexture(const char* name) { return textureList.Find(name); }

void Scene3D::SetCurrentTexture(int id) {
    TextureMap* t = GetTexture(id);
    if (!t) return;
    textureList.SetCurrent(t);
    RefreshTextureUsers(t);
    SayIfDrapeLandsNowhere(t, nullptr);
}

namespace {

// Whether the picture's place meets an object's box (y, x and z ranges of
// GetWorldExtent, each pair in either order), both relative to the scene
// origin.
bool Overlaps(const ImageMap& picture, const double origin[3], const double box[6]) {
    const double west = picture.GetOriginX() - origin[0], south = picture.GetOriginY() - origin[1];
    const double east = west + picture.GetWorldWidth(), north = south + picture.GetWorldHeight();
    return std::min(box[2], box[3]) <= east && west <= std::max(box[2], box[3]) &&
           std::min(box[0], box[1]) <= north && south <= std::max(box[0], box[1]);
}

}  // namespace

void Scene3D::SayIfDrapeLandsNowhere(TextureMap* texture, Object* object) {
    ImageMap* picture = dynamic_cast<ImageMap*>(texture);
    if (!picture || picture->GetRepeat() || !(picture->GetWorldWidth() > 0) || !(picture->GetWorldHeight() > 0))
        return;
    std::vector<std::array<double, 6>> boxes;
    for (Node* p = objects.Head(); p; p = p->next) {
        Object* o = p->object;
        if (!o || o->IsMarkedForDeletion() || (object && o != object) || o->GetTexture() != texture) continue;
        std::array<double, 6> box;
        if (o->GetWorldExtent(box.data())) boxes.push_back(box);
    }
    auto meets = [&] {
        for (const auto& box : boxes)
            if (Overlaps(*picture, origin, box.data())) return true;
        return false;
    };
    if (boxes.empty() || meets()) return;
    // A world file without a .prj that came before the scene knew its
    // hemisphere gives a southern zone's own northings: in a scene held at
    // negative northings it is read there.
    const int zone = SceneFrame::UtmZoneOf(projection);
    if (picture->FromBareWorldFile() && zone > 0 && origin[1] < 0 && picture->GetOriginY() > 0) {
        picture->MoveNorth(UtmFrame::NorthingShift(-zone, zone));
        if (meets()) return;
        picture->MoveNorth(-UtmFrame::NorthingShift(-zone, zone));
    }
    Messages::Warn(texture->GetFileName() ? texture->GetFileName() : "",
                   "the picture lands on no grid: where its world file places it lies outside the terrain it "
                   "drapes (are its coordinates of another zone, hemisphere or system?)");
}

void Scene3D::RefreshTextureUsers(TextureMap* texture) {
    if (!texture) return;
    for (Node* p = objects.Head(); p; p = p->next)
        if (p->object && p->object->GetTexture() == texture) p->object->ApplyTexture();
}

int Scene3D::SaveTexture(const char* path, const char* idText) {
    int id = -1;
    if (!ReadWholeNumber(idText, 0, INT_MAX, id)) return 1;
    TextureMap* t = GetTexture(id);
    return t ? t->Save(path) : 1;
}

bool Scene3D::HasUnnamedTexture() const { return textureList.Count() > textureList.NamedIds().size(); }

void Scene3D::CreateDefaultClut(Tcl_Interp* interp) {
    Clut* clut = new (std::nothrow) Clut();
    if (clut && AddTexture(clut, interp) != 0) delete clut;
}

void Scene3D::ClearObjectTexture(int id) {
    if (Object* o = GetObject(id)) o->SetOwnTexture(nullptr);
}

void Scene3D::SetObjectTexture(int objectId, int textureId) {
    Object* o = GetObject(objectId);
    TextureMap* t = GetTexture(textureId);
    if (o && t) o->SetOwnTexture(t);
}
