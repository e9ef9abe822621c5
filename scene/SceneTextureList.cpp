// The scene's texture list, its current texture and its retired textures.
#include "scene/SceneTextureList.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include "core/InputMediator.h"
#include "core/TclHost.h"
#include "textures/TextureMap.h"

const char* const SceneTextureList::BuiltInTableRow = "(built-in colour table)";

int SceneTextureList::Add(TextureMap* texture) {
    if (!texture) return 1;
    const char* name = texture->GetName();
    if (name && Find(name)) return 1;
    for (TextureMap* t : textures)
        if (t == texture) return 1;
    textures.push_back(texture);
    // Only the built-in colour table comes without a name (every loaded
    // texture is named after its file); the list says what it is.  It stays
    // unnamed, so that a saved scene makes it anew rather than writing it.
    const bool named = name && *name;
    std::string entry = std::to_string(texture->GetSerialId()) + " - " + (named ? name : BuiltInTableRow);
    EvalTclWords({"addtexture", entry});
    return 0;
}

bool SceneTextureList::Retitle(TextureMap* texture) const {
    if (!texture || std::find(textures.begin(), textures.end(), texture) == textures.end()) return false;
    // The row a scene reopened from the file shows: loads list a texture
    // under its file's name before the scene renames it.
    const char* file = texture->GetFileName();
    const char* name = file && *file ? file : texture->GetName();
    const std::string entry =
        std::to_string(texture->GetSerialId()) + " - " + (name && *name ? name : BuiltInTableRow);
    EvalTclWordsIfDefined({"retitletexture", entry});
    return true;
}

bool SceneTextureList::Take(TextureMap* texture) {
    auto it = std::find(textures.begin(), textures.end(), texture);
    if (it == textures.end()) return false;
    textures.erase(it);
    return true;
}

void SceneTextureList::DeleteRetired() {
    std::vector<TextureMap*> gone;
    gone.swap(retired);
    for (TextureMap* t : gone) delete t;
}

TextureMap* SceneTextureList::Get(int id) const {
    for (TextureMap* t : textures)
        if (t->GetSerialId() == id) return t;
    return nullptr;
}

TextureMap* SceneTextureList::At(int index) const {
    if (index < 0 || index >= static_cast<int>(textures.size())) return nullptr;
    return textures[index];
}

TextureMap* SceneTextureList::Find(const char* name) const {
    if (!name) return nullptr;
    for (TextureMap* t : textures)
        if (t->GetName() && std::strcmp(t->GetName(), name) == 0) return t;
    return nullptr;
}

TextureMap* SceneTextureList::OfFile(const std::string& path) const {
    struct stat wanted;
    if (path.empty() || stat(path.c_str(), &wanted) != 0) return nullptr;
    for (TextureMap* t : textures) {
        struct stat held;
        const std::string file = t->GetFullPath();
        if (!file.empty() && stat(file.c_str(), &held) == 0 && held.st_dev == wanted.st_dev &&
            held.st_ino == wanted.st_ino)
            return t;
    }
    return nullptr;
}

std::vector<int> SceneTextureList::NamedIds() const {
    std::vector<int> named;
    for (TextureMap* t : textures)
        if (t->GetName() && *t->GetName()) named.push_back(t->GetSerialId());
    return named;
}

void SceneTextureList::UpdateFrames() {
    for (TextureMap* t : textures)
        if (t->UpdateFrame() != 0) WindowEventMediator().PostEvent(EventCode::PosableChanged());
}
