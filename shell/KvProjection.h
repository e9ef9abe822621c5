// kv projection: init, list, create, apply, invert and delete of the named
// map projections below "PROJECTION".
#ifndef KV_SHELL_KVPROJECTION_H
#define KV_SHELL_KVPROJECTION_H

#include <tcl.h>

class KvCommand;

// objv[0] is "kv", objv[1] "projection", objv[2] the operation.
int KvProjection(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

#endif
