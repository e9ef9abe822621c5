// Long work on the Tk thread that services events between its steps; see
// LongWork.h.
#include "core/LongWork.h"

#include <atomic>
#include <chrono>
#include <tcl.h>

#include "core/TclHost.h"
#include "core/UpwardHooks.h"

namespace {
// The innermost long work on the stack (the Tk thread's only).
LongWork* innermost = nullptr;
// Set by GiveUp, cleared by Forgive (on the Tk thread); read also by the
// cores of a sliced step (SlicedWork), which skip what they have not begun.
std::atomic<bool> givingUp{false};
}  // namespace

LongWorkHooks& LongWorkGate() {
    static LongWorkHooks hooks;
    return hooks;
}

LongWork::LongWork(std::string what) : what(std::move(what)), outer(innermost) {
    if (!outer && LongWorkGate().hold) LongWorkGate().hold();
    innermost = this;
}

LongWork::~LongWork() {
    innermost = outer;
    if (!outer && LongWorkGate().release) LongWorkGate().release();
}

bool LongWork::Active() { return innermost != nullptr; }

std::string LongWork::BusyMessage() {
    return innermost ? "busy: " + innermost->what + " is not done yet" : std::string();
}

void LongWork::GiveUp() { givingUp = true; }

bool LongWork::GivingUp() { return givingUp; }

void LongWork::Forgive() { givingUp = false; }

int LongWork::ServiceEvents() {
    if (!TclHost::Interp) return 0;
    // Long work can be in the middle of a draw (a texture's upload): what
    // the events do to the current GL context and binding is undone after.
    if (LongWorkGate().keep) LongWorkGate().keep();
    // Window and timer events for at most about 20 ms: a flood of them must
    // not hold the work up for long.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    int ran = 0;
    while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_WINDOW_EVENTS | TCL_TIMER_EVENTS)) {
        ++ran;
        if (std::chrono::steady_clock::now() >= end) break;
    }
    // Then one round of idle handlers, however long the events took (the
    // widgets repaint at idle): Tcl runs only those queued before the round,
    // so a handler that queues itself again cannot keep this going.
    if (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_IDLE_EVENTS)) ++ran;
    if (LongWorkGate().restore) LongWorkGate().restore();
    return ran;
}

void LongWork::Notice(const std::string& text) {
    // Called only where the script defines it, as userEvent is.
    EvalTclWordsIfDefined({"progressNotice", text});
}
