// OffscreenTarget: a framebuffer object of a given size with one RGBA colour
// buffer, bound for drawing and reading while the target lives.  Textures
// that are drawn with OpenGL (lattice tiles) render here rather than in a
// window's back buffer, which may be smaller than the tile and which the
// user would see flash.  This is the one unit that fetches OpenGL entry
// points beyond 1.1 (framebuffer objects of OpenGL 3 or of the
// EXT_framebuffer_object extension).
#ifndef KV_TEXTURES_OFFSCREENTARGET_H
#define KV_TEXTURES_OFFSCREENTARGET_H

#include <GL/gl.h>

class OffscreenTarget {
public:
    // Creates and binds the target in the current context; Ok() tells
    // whether it is complete.  Nothing is created without a current context
    // or without framebuffer objects.
    OffscreenTarget(int width, int height);
    // Binds the framebuffer that was bound before and deletes the target.
    ~OffscreenTarget();
    bool Ok() const { return complete; }

    // True when the current context offers framebuffer objects.
    static bool Supported();

    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

private:
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLint previousDraw = 0;
    GLint previousRead = 0;
    bool complete = false;
};

#endif
