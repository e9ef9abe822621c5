// GlTestContext: a current GLX context on a small off-screen pbuffer, for the
// units and benchmarks that read OpenGL state or pixels back.  Without a
// display it is not made (Ok() is false) and the caller skips.  The OpenGL
// driver keeps allocations past its unloading, so the leak checker is told
// to ignore what is allocated while a context lives.  The X types stay in
// the source: X11's headers define names (None, Bool, Status) that clash
// with ours.
#ifndef KV_TESTS_GLTESTCONTEXT_H
#define KV_TESTS_GLTESTCONTEXT_H

#include <GL/gl.h>

#include <memory>

class GlTestContext {
public:
    // A side x side pbuffer with 8-bit colour channels and a depth buffer.
    explicit GlTestContext(int side) : GlTestContext(side, side) {}
    // A width x height pbuffer of the same kind (the benchmarks draw at a
    // window's size).
    GlTestContext(int width, int height);
    // Releases the context, destroys it and the pbuffer, and closes the
    // display connection.
    ~GlTestContext();
    // True when the context was made and made current.
    bool Ok() const { return current; }
    // Leaves the thread without a current context (for code that must
    // cope with none), and makes this one current again.
    void Release();
    void MakeCurrent();

    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

private:
    struct Glx;
    std::unique_ptr<Glx> glx;
    bool current = false;
    bool lsanDisabled = false;
};

#endif
