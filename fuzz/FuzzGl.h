// FuzzGl: a current OpenGL context on a small pbuffer for the targets whose
// readers build textures, made once for the run.  Textures are only ever
// built with a window's context current; GLU's image scaling reads the pixel
// store from it and divides by what it finds.  Without a display nothing is
// made and HaveFuzzGl() is false: such a target then reads nothing.
#ifndef KV_FUZZ_FUZZGL_H
#define KV_FUZZ_FUZZGL_H

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdlib>

inline bool HaveFuzzGl() {
    static const bool current = [] {
        if (!std::getenv("DISPLAY")) return false;
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs || count < 1) return false;
        const int extent[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
        GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], extent);
        GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
        // Kept for the whole run: the process ends with the fuzzer.
        return pbuffer && context && glXMakeContextCurrent(display, pbuffer, pbuffer, context);
    }();
    return current;
}

#endif
