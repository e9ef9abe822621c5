// The GL state kept across events serviced mid-draw; see GlStateKeeper.h.
#include "shell/GlStateKeeper.h"

#include <GL/glx.h>

#include <vector>

#include "core/UpwardHooks.h"

namespace {

// Saves the current GLX binding and a few GL values on a stack and puts them back later, through
// two hooks that InstallGlStateKeeper places in LongWorkGate(). Each Keep pushes one entry and
// Restore pops the newest, so the calls must pair up, innermost first.
struct Kept {
    ::Display* display = nullptr;
    GLXDrawable draw = 0, read = 0;
    GLXContext context = nullptr;
    GLint texture = 0, alignment = 4, matrixMode = GL_MODELVIEW;
    GLint viewport[4] = {0, 0, 0, 0};
};

// The Tk thread's only: long work and its events run there.
std::vector<Kept>& Stack() {
    static std::vector<Kept> kept;
    return kept;
}

}  // namespace

void GlStateKeeper::Keep() {
    Kept k;
    k.context = glXGetCurrentContext();
    if (k.context) {
        k.display = glXGetCurrentDisplay();
        k.draw = glXGetCurrentDrawable();
        k.read = glXGetCurrentReadDrawable();
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &k.texture);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &k.alignment);
        glGetIntegerv(GL_MATRIX_MODE, &k.matrixMode);
        glGetIntegerv(GL_VIEWPORT, k.viewport);
    }
    // Pushed even when no context is current, so that the matching Restore pops this empty entry
    // and not an outer call's.
    Stack().push_back(k);
}

void GlStateKeeper::Restore() {
    if (Stack().empty()) return;
    const Kept k = Stack().back();
    Stack().pop_back();
    if (!k.context) return;
    // Rebinding has to come before the GL calls below, which act on whichever context is current;
    // it is skipped when the context and both drawables already match.
    if (glXGetCurrentContext() != k.context || glXGetCurrentDrawable() != k.draw ||
        glXGetCurrentReadDrawable() != k.read)
        glXMakeContextCurrent(k.display, k.draw, k.read, k.context);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(k.texture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, k.alignment);
    glMatrixMode(static_cast<GLenum>(k.matrixMode));
    glViewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]);
}

void InstallGlStateKeeper() {
    LongWorkGate().keep = &GlStateKeeper::Keep;
    LongWorkGate().restore = &GlStateKeeper::Restore;
}
