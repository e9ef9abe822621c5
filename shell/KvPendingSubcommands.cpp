// Sub-command families of "kv" that this build does not have yet: today only
// "kv animator".  Whoever adds the real unit (KvAnimator.cpp) deletes its
// stub here in the same commit.
#include "shell/KvSubcommands.h"

static int NotBuilt(Tcl_Interp* interp, Tcl_Obj* word) {
    Tcl_AppendResult(interp, "kv ", Tcl_GetString(word), ": not available in this build", nullptr);
    return TCL_ERROR;
}

int KvAnimator(KvCommand&, Tcl_Interp* interp, int, Tcl_Obj* const objv[]) { return NotBuilt(interp, objv[1]); }
