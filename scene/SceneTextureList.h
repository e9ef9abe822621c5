// SceneTextureList: the scene's textures in the order they came, the
// current one, and those taken out that wait for the next drawing pass to
// be deleted; the script's texture list hears of each one added.
#ifndef KV_SCENE_SCENETEXTURELIST_H
#define KV_SCENE_SCENETEXTURELIST_H

#include <string>
#include <vector>

class TextureMap;

class SceneTextureList {
public:
    // An unnamed texture (the built-in colour table) is listed so.
    static const char* const BuiltInTableRow;

    SceneTextureList() = default;
    SceneTextureList(const SceneTextureList&) = delete;
    SceneTextureList& operator=(const SceneTextureList&) = delete;

    // Appends texture and tells the script ("addtexture {id - name}");
    // 1 (nothing changed) for null, a name held already or one listed.
    int Add(TextureMap* texture);
    // Tells the script the row of a listed texture after its file changed
    // ("retitletexture {id - file name}"); false when it is not listed.
    bool Retitle(TextureMap* texture) const;
    // Takes texture off the list (not the current one: the caller picks
    // that); false when it was not listed.
    bool Take(TextureMap* texture);
    // Keeps a texture taken off for deletion at the next DeleteRetired.
    void Retire(TextureMap* texture) { retired.push_back(texture); }
    // Deletes the retired textures, their store on the card with them: at
    // the start of a window's pass, where a context that shares the
    // textures is current.
    void DeleteRetired();

    // The texture of this serial id, at this place, of this name, or read
    // from the file at path (the same file, by device and inode, under any
    // name); null when none is.
    TextureMap* Get(int id) const;
    TextureMap* At(int index) const;
    TextureMap* Find(const char* name) const;
    TextureMap* OfFile(const std::string& path) const;
    // The serial ids of the textures with a name (loaded or made for an
    // object; only the built-in colour table has none).
    std::vector<int> NamedIds() const;
    // How many textures are listed.
    size_t Count() const { return textures.size(); }
    // The first texture listed, or null.
    TextureMap* First() const { return textures.empty() ? nullptr : textures.front(); }

    TextureMap* Current() const { return current; }
    TextureMap** CurrentSlot() { return &current; }
    void SetCurrent(TextureMap* texture) { current = texture; }

    // Every texture's UpdateFrame; each new movie frame posts PosableChanged.
    void UpdateFrames();

private:
    std::vector<TextureMap*> textures;
    TextureMap* current = nullptr;
    std::vector<TextureMap*> retired;
};

#endif
