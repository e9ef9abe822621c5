// Routes the recorder words of the widget sub-commands to the session recorder.
#include "shell/WidgetRecorderHooks.h"

#include <cstring>

int WidgetRecorderCommand(ToglWindow*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    const char* word = Tcl_GetString(objv[1]);
    if (!std::strcmp(word, "recorder") && objc < 3) {
        Tcl_ResetResult(interp);
        return TCL_ERROR;
    }
    return TCL_OK;
}
