#include "textures/TextureStore.h"

#include <algorithm>

namespace {

// The bytes of the levels of the texture bound to target (1-D or 2-D).
uint64_t BoundLevelBytes(GLenum target) {
    uint64_t bytes = 0;
    // 32 levels are more than any texture this renderer can make.
    for (GLint level = 0; level < 32; ++level) {
        GLint width = 0, height = 1;
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
        if (target == GL_TEXTURE_2D) glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &height);
        if (width <= 0 || height <= 0) break;
        GLint bits = 0;
        for (GLenum component : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE,
                                 GL_TEXTURE_ALPHA_SIZE, GL_TEXTURE_LUMINANCE_SIZE, GL_TEXTURE_INTENSITY_SIZE}) {
            GLint size = 0;
            glGetTexLevelParameteriv(target, level, component, &size);
            bits += std::max(0, size);
        }
        bytes += static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(bits) / 8;
    }
    return bytes;
}

// Drops the errors a refused binding (or a missing context) left.
void ClearErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

TextureStore& TextureStore::Instance() {
    static TextureStore store;
    return store;
}

GLuint TextureStore::NewName(int serialId) {
    GLuint name = 0;
    glGenTextures(1, &name);
    held.push_back({serialId, name});
    return name;
}

bool TextureStore::NameIfNone(int serialId, GLuint& name) {
    if (name) return true;
    // Without a context glGenTextures does nothing and the name stays 0.
    if (!glGetString(GL_VERSION)) return false;
    glGenTextures(1, &name);
    if (!name) return false;
    for (Entry& e : held)
        if (e.serialId == serialId && e.name == 0) {
            e.name = name;
            return true;
        }
    held.push_back({serialId, name});
    return true;
}

void TextureStore::DeleteName(int serialId, GLuint& name) {
    if (name) glDeleteTextures(1, &name);
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](const Entry& e) { return e.serialId == serialId && e.name == name; }),
               held.end());
    name = 0;
}

uint64_t TextureStore::LevelBytes() const { return LevelBytesOf(held); }

bool TextureStore::LevelBytesOfId(int serialId, uint64_t& bytes) const {
    for (const Entry& e : held)
        if (e.serialId == serialId) {
            bytes = LevelBytesOf({e});
            return true;
        }
    return false;
}

uint64_t TextureStore::LevelBytesOf(const std::vector<Entry>& entries) {
    ClearErrors();
    GLint bound1d = 0, bound2d = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound1d);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound2d);
    uint64_t bytes = 0;
    bool defaultsCounted = false;
    for (const Entry& e : entries) {
        if (!e.name) {
            if (defaultsCounted) continue;
            defaultsCounted = true;
            glBindTexture(GL_TEXTURE_1D, 0);
            bytes += BoundLevelBytes(GL_TEXTURE_1D);
            glBindTexture(GL_TEXTURE_2D, 0);
            bytes += BoundLevelBytes(GL_TEXTURE_2D);
            continue;
        }
        // Asking about a name that was never bound would make it a texture.
        if (!glIsTexture(e.name)) continue;
        // A name is one-dimensional (a colour table) or a picture: binding
        // it to the other target is refused.
        glBindTexture(GL_TEXTURE_1D, e.name);
        if (glGetError() == GL_NO_ERROR) {
            bytes += BoundLevelBytes(GL_TEXTURE_1D);
        } else {
            glBindTexture(GL_TEXTURE_2D, e.name);
            if (glGetError() == GL_NO_ERROR) bytes += BoundLevelBytes(GL_TEXTURE_2D);
        }
    }
    glBindTexture(GL_TEXTURE_1D, static_cast<GLuint>(bound1d));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound2d));
    ClearErrors();
    return bytes;
}
