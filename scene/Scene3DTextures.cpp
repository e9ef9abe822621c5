// The scene's texture list.  Loading and the texture operations arrive with
// the texture classes; until then no file loads as a texture.
#include "scene/Scene3D.h"

#include <algorithm>

#include "scene/Object.h"

int Scene3D::AddTexture(TextureMap* texture, Tcl_Interp* interp) {
    (void)interp;
    if (!texture || std::find(textures.begin(), textures.end(), texture) != textures.end()) return 1;
    textures.push_back(texture);
    return 0;
}

int Scene3D::RemoveTexture(int id) {
    (void)id;
    return 1;
}

TextureMap* Scene3D::GetTexture(int id) {
    (void)id;
    return nullptr;
}

TextureMap* Scene3D::GetTextureAt(int index) {
    if (index < 0 || index >= static_cast<int>(textures.size())) return nullptr;
    return textures[index];
}

TextureMap* Scene3D::FindTexture(const char* name) {
    (void)name;
    return nullptr;
}

void Scene3D::SetCurrentTexture(int id) { (void)id; }

void Scene3D::RefreshTextureUsers(TextureMap* texture) {
    if (!texture) return;
    for (Node* p = head; p; p = p->next)
        if (p->object && p->object->GetTexture() == texture) p->object->ApplyTexture();
}

int Scene3D::SaveTexture(const char* path, const char* idText) {
    (void)path;
    (void)idText;
    return 1;
}

void Scene3D::ShowClut(Tcl_Interp* interp, int textureId, float low, float high, const char* widget) {
    (void)interp;
    (void)textureId;
    (void)low;
    (void)high;
    (void)widget;
}

void Scene3D::CreateDefaultClut(Tcl_Interp* interp) { (void)interp; }

TextureMap* Scene3D::LoadTexture(const char* file, Tcl_Interp* interp) {
    (void)file;
    (void)interp;
    return nullptr;
}

void Scene3D::UpdateTextures() {}

void Scene3D::ClearObjectTexture(int id) {
    if (Object* o = GetObject(id)) o->SetOwnTexture(nullptr);
}

void Scene3D::SetObjectTexture(int objectId, int textureId) {
    Object* o = GetObject(objectId);
    TextureMap* t = GetTexture(textureId);
    if (o && t) o->SetOwnTexture(t);
}
