// InputMethodsAfterMapping: Tk gives every window its own X input context
// at the first event the window receives, while input methods are in use.
// The interface makes some two hundred windows, which all receive their
// first events while the main window maps, and each context costs a look
// through the locale's compose tables: together a sizeable share of the
// time to the first frame.  Input methods are therefore off while the interface is
// built and mapped, and back on from the first idle tick that finds the
// main window mapped; a window then gets its context at its next event (an
// entry when it takes the keyboard's focus), as it would have.
#ifndef KV_SHELL_INPUTMETHODSAFTERMAPPING_H
#define KV_SHELL_INPUTMETHODSAFTERMAPPING_H

#include <tcl.h>

#include "core/Interactor.h"

class InputMethodsAfterMapping : public Interactor {
public:
    static InputMethodsAfterMapping& Instance();

    // Turns Tk's input methods off until the main window is up when they
    // are on (the configuration may have turned them off: they then stay
    // off); called once the configuration has been read.  Changes Tk's
    // "tk useinputmethods" setting.
    void Suspend(Tcl_Interp* interp);
    // On an idle tick with the main window mapped, turns input methods back
    // on, once, when Suspend turned them off; answers 0, so every event
    // passes on.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

private:
    Tcl_Interp* interp = nullptr;
    bool suspended = false;
};

#endif
