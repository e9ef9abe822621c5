// Framebuffer objects through entry points looked up at run time: the core
// names of OpenGL 3 first, the EXT names otherwise.
#include "textures/OffscreenTarget.h"

#include <GL/glx.h>
#include <cstring>

namespace {

// Values shared by the core and the EXT interface.
const GLenum Framebuffer = 0x8D40;          // GL_FRAMEBUFFER
const GLenum DrawFramebuffer = 0x8CA9;      // GL_DRAW_FRAMEBUFFER
// Queried only in core contexts; EXT_framebuffer_object has a single binding for drawing and
// reading.
const GLenum ReadFramebufferBinding = 0x8CAA;
const GLenum FramebufferBinding = 0x8CA6;   // GL_FRAMEBUFFER_BINDING
const GLenum Renderbuffer = 0x8D41;         // GL_RENDERBUFFER
const GLenum ColourAttachment0 = 0x8CE0;    // GL_COLOR_ATTACHMENT0
const GLenum FramebufferComplete = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE
const GLenum Rgba8 = 0x8058;                // GL_RGBA8
const GLenum ReadFramebuffer = 0x8CA8;      // GL_READ_FRAMEBUFFER

struct FramebufferCalls {
    void (*genFramebuffers)(GLsizei, GLuint*) = nullptr;
    void (*deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void (*bindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*genRenderbuffers)(GLsizei, GLuint*) = nullptr;
    void (*deleteRenderbuffers)(GLsizei, const GLuint*) = nullptr;
    void (*bindRenderbuffer)(GLenum, GLuint) = nullptr;
    void (*renderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei) = nullptr;
    void (*framebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;
    GLenum (*checkFramebufferStatus)(GLenum) = nullptr;
    bool separateReadDraw = false;  // core framebuffers bind read and draw apart

    // The constructor and destructor call these pointers without testing them, so one missing
    // entry rules out the whole table.
    bool Complete() const {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers &&
               deleteRenderbuffers && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer &&
               checkFramebufferStatus;
    }
};

// F is deduced from the slot, so each address is cast to the signature its member declares. The
// ext name is tried only when the core name gives null.
template <typename F>
void Fetch(F& slot, const char* core, const char* ext) {
    void (*p)() = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(core));
    if (!p) p = glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(ext));
    slot = reinterpret_cast<F>(p);
}

// GLX answers an address for any name, even one the driver lacks, so the
// context's version or extension list decides first.
bool ContextHasFramebuffers(bool& core) {
    // Null when no context is current, which ends the test here.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return false;
    // "3.3.0" counts as core; "2.1" does not and goes on to the extension list.
    core = version[0] >= '3' && version[0] <= '9' && version[1] == '.';
    if (core) return true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return false;
    // Walks the space-separated list a whole word at a time, so a longer name that merely begins
    // with the wanted one does not match.
    for (const char* p = extensions; *p;) {
        const char* end = p;
        while (*end && *end != ' ') ++end;
        static const char name[] = "GL_EXT_framebuffer_object";
        // sizeof counts the terminating zero, hence the - 1: the word must be exactly 25
        // characters long.
        if (end - p == static_cast<long>(sizeof name - 1) && std::strncmp(p, name, sizeof name - 1) == 0)
            return true;
        // Steps over the space, or stays on the terminating zero so that the loop ends.
        p = *end ? end + 1 : end;
    }
    return false;
}

// Tests the current context on each call but looks the entry points up once, keeping them in a
// static table. Null means the context offers no framebuffer objects or an entry point was not
// found.
const FramebufferCalls* Calls() {
    bool core = false;
    if (!ContextHasFramebuffers(core)) return nullptr;
    static FramebufferCalls calls;
    static bool fetched = false;
    if (!fetched) {
        // Set before the lookups, so they are not repeated even when one of them gave null.
        fetched = true;
        Fetch(calls.genFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
        Fetch(calls.deleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
        Fetch(calls.bindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
        Fetch(calls.genRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
        Fetch(calls.deleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
        Fetch(calls.bindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
        Fetch(calls.renderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
        Fetch(calls.framebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
        Fetch(calls.checkFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
    }
    // Refreshed on each call, since the current context may differ from the one that filled the
    // table.
    calls.separateReadDraw = core;
    return calls.Complete() ? &calls : nullptr;
}

}  // namespace

bool OffscreenTarget::Supported() { return Calls() != nullptr; }

OffscreenTarget::OffscreenTarget(int width, int height) {
    const FramebufferCalls* gl = Calls();
    // Leaves framebuffer at 0 and complete false: Ok() then answers false and the destructor has
    // nothing to undo.
    if (!gl || width < 1 || height < 1) return;
    if (gl->separateReadDraw) {
        glGetIntegerv(FramebufferBinding, &previousDraw);  // the draw binding
        glGetIntegerv(ReadFramebufferBinding, &previousRead);
    } else {
        glGetIntegerv(FramebufferBinding, &previousDraw);
        // One binding serves both uses here, so both fields hold the same name.
        previousRead = previousDraw;
    }
    gl->genFramebuffers(1, &framebuffer);
    gl->genRenderbuffers(1, &colour);
    // Storage goes to the renderbuffer bound at the time, so this bind must come before the next
    // call.
    gl->bindRenderbuffer(Renderbuffer, colour);
    gl->renderbufferStorage(Renderbuffer, Rgba8, width, height);
    gl->bindFramebuffer(Framebuffer, framebuffer);
    gl->framebufferRenderbuffer(Framebuffer, ColourAttachment0, Renderbuffer, colour);
    complete = gl->checkFramebufferStatus(Framebuffer) == FramebufferComplete;
    if (complete) {
        // The draw and read buffer choice belongs to the framebuffer object now bound; the
        // previous framebuffer keeps its own.
        glDrawBuffer(ColourAttachment0);
        glReadBuffer(ColourAttachment0);
    }
}

// Needs the context of the constructor current, since the names belong to it. An incomplete target
// is undone too, because the constructor had bound it all the same.
OffscreenTarget::~OffscreenTarget() {
    const FramebufferCalls* gl = Calls();
    if (!gl || !framebuffer) return;
    if (gl->separateReadDraw) {
        // The two core bindings may have differed, so each is restored by itself, and before the
        // delete.
        gl->bindFramebuffer(DrawFramebuffer, static_cast<GLuint>(previousDraw));
        gl->bindFramebuffer(ReadFramebuffer, static_cast<GLuint>(previousRead));
    } else {
        gl->bindFramebuffer(Framebuffer, static_cast<GLuint>(previousDraw));
    }
    gl->bindRenderbuffer(Renderbuffer, 0);
    gl->deleteRenderbuffers(1, &colour);
    gl->deleteFramebuffers(1, &framebuffer);
}
