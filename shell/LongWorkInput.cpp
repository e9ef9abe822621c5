// Holding the user's input back during long work; see LongWorkInput.h.
#include "shell/LongWorkInput.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <tk.h>

#include "core/LongWork.h"
#include "core/UpwardHooks.h"
#include "shell/ScriptInput.h"

namespace {

struct Restriction {
    Tk_RestrictProc* previous = nullptr;
    ClientData previousData = nullptr;
};

Restriction& Saved() {
    static Restriction saved;
    return saved;
}

// Lets through what draws and lays out windows; defers everything else, so
// no binding or window-manager message runs until the work is done.
Tk_RestrictAction OnlyDisplayEvents(ClientData, XEvent* event) {
    switch (event->type) {
    case Expose:
    case GraphicsExpose:
    case NoExpose:
    case VisibilityNotify:
    case ConfigureNotify:
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
    case GravityNotify:
    case CreateNotify:
    case PropertyNotify:
    case ColormapNotify:
    case MappingNotify:
        return TK_PROCESS_EVENT;
    case KeyPress:
        // Escape gives the work up; it is the work's, no binding's.
        if (XLookupKeysym(&event->xkey, 0) == XK_Escape) {
            LongWork::GiveUp();
            return TK_DISCARD_EVENT;
        }
        return TK_DEFER_EVENT;
    case KeyRelease:
        // The release of an Escape that gave work up is the work's too.
        if (XLookupKeysym(&event->xkey, 0) == XK_Escape && LongWork::GivingUp()) return TK_DISCARD_EVENT;
        return TK_DEFER_EVENT;
    default:
        return TK_DEFER_EVENT;
    }
}

void Hold() {
    Restriction& saved = Saved();
    saved.previous = Tk_RestrictEvents(&OnlyDisplayEvents, nullptr, &saved.previousData);
    // Piped commands wait too: the lines Tcl has buffered would otherwise
    // come through a channel timer, which runs inside the work.
    ScriptInput::Hold();
}

void Release() {
    Restriction& saved = Saved();
    ClientData ignored = nullptr;
    Tk_RestrictEvents(saved.previous, saved.previousData, &ignored);
    saved = Restriction();
    ScriptInput::Release();
}

}  // namespace

void InstallLongWorkInput() {
    LongWorkGate().hold = &Hold;
    LongWorkGate().release = &Release;
}
