// TextureStore: the registry of the scene's texture names, each from its
// making to its deletion, and what their levels take in the renderer's
// store.  Textures take and give back their names only through it: a
// texture removed from the scene but never deleted, or deleted without
// giving its name back, stays here with its levels, so the count shows a
// store that was not given back, whatever else the process's memory does.
#ifndef KV_TEXTURES_TEXTURESTORE_H
#define KV_TEXTURES_TEXTURESTORE_H

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class TextureStore {
public:
    // The one store of the process.
    static TextureStore& Instance();

    // A new texture name for the texture of serialId, held here; 0 where no
    // context is current (the texture then draws into the default texture).
    GLuint NewName(int serialId);
    // When name is 0 (the texture was made where no context was current)
    // and a context is current now: a new name for serialId's entry, into
    // name; true when name holds a real one afterwards.
    bool NameIfNone(int serialId, GLuint& name);
    // Deletes name (0 too: the texture had none) and forgets serialId's
    // entry; name := 0.
    void DeleteName(int serialId, GLuint& name);
    // The number of textures held.
    size_t Count() const { return held.size(); }
    // The bytes of every level of every held texture as the current OpenGL
    // context describes them (the contexts of the views share their
    // textures), from each level's size and its components' bits.  A name
    // that never became a texture counts 0, and the default textures, which
    // textures made without a context draw into, count once; everything
    // counts 0 without a current context.  Changes no binding.
    uint64_t LevelBytes() const;
    // The same for the texture of serialId alone, into bytes; false when
    // none is held.
    bool LevelBytesOfId(int serialId, uint64_t& bytes) const;

private:
    struct Entry {
        int serialId;
        GLuint name;
    };
    static uint64_t LevelBytesOf(const std::vector<Entry>& entries);

    std::vector<Entry> held;
};

#endif
