// The off-screen GLX context of the units and benchmarks; see GlTestContext.h.
#include "GlTestContext.h"

#include <GL/glx.h>

#include <unistd.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The leak checker ignores the driver's allocations while a context lives.
void PauseLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

void ResumeLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

// A connection to the display.  An X server that has just lost its last
// client starts over, and refuses connections meanwhile (EAGAIN or a reset
// connection): a unit that opens its context then would skip every test.
// So the connection is tried again for up to 5 s.
Display* OpenDisplay() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        usleep(50 * 1000);
    }
    return nullptr;
}

}  // namespace

struct GlTestContext::Glx {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};

GlTestContext::GlTestContext(int width, int height) : glx(new Glx) {
    if (!std::getenv("DISPLAY")) return;
    PauseLeakChecks();
    lsanDisabled = true;
    glx->display = OpenDisplay();
    if (!glx->display) return;
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(glx->display, DefaultScreen(glx->display), attributes, &count);
    if (!configs || count < 1) return;
    const int extent[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    glx->pbuffer = glXCreatePbuffer(glx->display, configs[0], extent);
    glx->context = glXCreateNewContext(glx->display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    if (glx->pbuffer && glx->context)
        current = glXMakeContextCurrent(glx->display, glx->pbuffer, glx->pbuffer, glx->context);
}

void GlTestContext::Release() {
    if (current) glXMakeContextCurrent(glx->display, None, None, nullptr);
}

void GlTestContext::MakeCurrent() {
    if (current) glXMakeContextCurrent(glx->display, glx->pbuffer, glx->pbuffer, glx->context);
}

GlTestContext::~GlTestContext() {
    if (glx->display) {
        glXMakeContextCurrent(glx->display, None, None, nullptr);
        if (glx->context) glXDestroyContext(glx->display, glx->context);
        if (glx->pbuffer) glXDestroyPbuffer(glx->display, glx->pbuffer);
        XCloseDisplay(glx->display);
    }
    if (lsanDisabled) ResumeLeakChecks();
}
