// TestInterp: a plain Tcl interpreter for the units that run code which
// reaches Tcl through TclHost::Interp outside the viewer.
#ifndef KV_TESTS_TESTINTERP_H
#define KV_TESTS_TESTINTERP_H

#include <tcl.h>

#include "UiStubs.h"
#include "core/TclHost.h"

// A fresh interpreter, TclHost::Interp while it lives (with the interface
// stand-ins of UiStubs.h when asked); the interpreter it replaced comes back
// when it goes.
class TestInterp {
public:
    explicit TestInterp(bool uiStubs = false) : interp(Tcl_CreateInterp()), saved(TclHost::Interp) {
        TclHost::Interp = interp;
        if (uiStubs) DefineUiStubs(interp);
    }
    ~TestInterp() {
        TclHost::Interp = saved;
        Tcl_DeleteInterp(interp);
    }
    TestInterp(const TestInterp&) = delete;
    TestInterp& operator=(const TestInterp&) = delete;
    operator Tcl_Interp*() const { return interp; }

private:
    Tcl_Interp* const interp;
    Tcl_Interp* const saved;
};

#endif
