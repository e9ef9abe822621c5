// kv address: list, create, type, delete, numchildren, addchild, removechild
// and reparent on the naming tree, with names resolved from the root.
#ifndef KV_SHELL_KVADDRESS_H
#define KV_SHELL_KVADDRESS_H

#include <tcl.h>

class KvCommand;
class Addressable;
class DottedAddress;

// objv[0] is "kv", objv[1] "address", objv[2] the operation.
int KvAddress(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Sets the result to the full names of node's children, one blank between
// them; answers TCL_OK.  (The listing every kv "list" operation gives.)
int KvListChildNames(Tcl_Interp* interp, DottedAddress* node);

// "kv address delete" destroys only things that nobody else owns: the plain
// addressables it made itself, projections made by "kv projection create"
// that are not in use, pose states without an owner (made by "kv posable
// create"), animators, and things whose owner allows it here.  The owner
// withdraws the permission before it destroys the thing by other means.
void KvAllowAddressDelete(Addressable* thing, bool allow);
// True when "kv address delete" may destroy thing.
bool KvAddressDeletable(Addressable* thing);

#endif
