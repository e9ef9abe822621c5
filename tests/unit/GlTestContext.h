// GlTestContext: a current GLX context on a small off-screen pbuffer, for the
// units that read OpenGL state or pixels back.  Without a display it is not
// made (Ok() is false) and the tests skip.  The OpenGL driver keeps
// allocations past its unloading, so the leak checker is told to ignore what
// is allocated while a context lives.
#ifndef KV_TESTS_GLTESTCONTEXT_H
#define KV_TESTS_GLTESTCONTEXT_H

#include <GL/gl.h>
#include <GL/glx.h>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KV_LSAN_DISABLE() __lsan_disable()
#define KV_LSAN_ENABLE() __lsan_enable()
#else
#define KV_LSAN_DISABLE() do {} while (0)
#define KV_LSAN_ENABLE() do {} while (0)
#endif

class GlTestContext {
public:
    // A size x size pbuffer with 8-bit colour channels and a depth buffer.
    explicit GlTestContext(int size) : GlTestContext(size, size) {}
    // A width x height pbuffer of the same kind (the benchmarks draw at a
    // window's size).
    GlTestContext(int width, int height) {
        if (!std::getenv("DISPLAY")) return;
        KV_LSAN_DISABLE();
        lsanDisabled = true;
        display = XOpenDisplay(nullptr);
        if (!display) return;
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16,
                                  None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs || count < 1) return;
        const int extent[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
        pbuffer = glXCreatePbuffer(display, configs[0], extent);
        context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
        if (pbuffer && context) current = glXMakeContextCurrent(display, pbuffer, pbuffer, context);
    }
    ~GlTestContext() {
        if (display) {
            glXMakeContextCurrent(display, None, None, nullptr);
            if (context) glXDestroyContext(display, context);
            if (pbuffer) glXDestroyPbuffer(display, pbuffer);
            XCloseDisplay(display);
        }
        if (lsanDisabled) KV_LSAN_ENABLE();
    }
    bool Ok() const { return current; }

    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

private:
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
    bool current = false;
    bool lsanDisabled = false;
};

#endif
