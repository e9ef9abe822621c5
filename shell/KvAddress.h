// The listing that "kv address list" and "kv projection list" share (the
// sub-command "kv address" itself is declared with the others in
// KvSubcommands.h).
#ifndef KV_SHELL_KVADDRESS_H
#define KV_SHELL_KVADDRESS_H

#include <tcl.h>

class DottedAddress;

// Sets the result to the full names of node's children, one blank between
// them; answers TCL_OK.
int KvListChildNames(Tcl_Interp* interp, DottedAddress* node);

#endif
