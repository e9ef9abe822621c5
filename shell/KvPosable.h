// "kv posable": the script's (and the session file's) access to pose
// states: get, set, offset and unset components through a value
// descriptor; list, type, create, substitute and delete states; couple two
// states.
#ifndef KV_SHELL_KVPOSABLE_H
#define KV_SHELL_KVPOSABLE_H

#include <tcl.h>

class KvCommand;
class PosableStateBase;

// objv[0] is "kv", objv[1] "posable", objv[2] the operation.
int KvPosable(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

#endif
