// Input methods from the main window's mapping on; see
// InputMethodsAfterMapping.h.
#include "shell/InputMethodsAfterMapping.h"

#include <cstring>

#include "shell/MainWindow.h"
#include "shell/ToglAdapter.h"

// One shared instance switches Tk's input methods off in Suspend and on again in HandleEvent. The
// suspended flag links the two: it is set only once the switch-off has succeeded, and while it is
// clear idle ticks do nothing.
InputMethodsAfterMapping& InputMethodsAfterMapping::Instance() {
    static InputMethodsAfterMapping instance;
    return instance;
}

void InputMethodsAfterMapping::Suspend(Tcl_Interp* in) {
    if (suspended || !in) return;
    if (Tcl_Eval(in, "tk useinputmethods") == TCL_OK && !std::strcmp(Tcl_GetStringResult(in), "1") &&
        Tcl_Eval(in, "tk useinputmethods 0") == TCL_OK) {
        interp = in;
        suspended = true;
    }
    Tcl_ResetResult(in);
}

int InputMethodsAfterMapping::HandleEvent(uint32_t code, InteractionEvent* event) {
    (void)event;
    if (!suspended || code != IdleTick) return 0;
    if (!MainWindow::Instance || !ToglAdapter::IsMapped(MainWindow::Instance->GetTogl())) return 0;
    // Cleared before the check for a deleted interpreter, so that one is not looked at again on
    // later ticks.
    suspended = false;
    if (Tcl_InterpDeleted(interp)) return 0;
    // The interpreter's result belongs to whoever runs the idle tick.
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    // This reference keeps the old result alive while Tcl_Eval replaces it.
    Tcl_IncrRefCount(result);
    Tcl_Eval(interp, "tk useinputmethods 1");
    Tcl_SetObjResult(interp, result);
    Tcl_DecrRefCount(result);
    return 0;
}
