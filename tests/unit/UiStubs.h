// UiStubs: quiet stand-ins for the procedures of the user interface script
// that objects and the scene call, for units that run them in a plain
// interpreter.
#ifndef KV_TESTS_UISTUBS_H
#define KV_TESTS_UISTUBS_H

#include <tcl.h>

// Defines in interp: addobj, removeobj and addtexture (the object and
// texture lists), which do nothing; clearObjectInfo and appendObjectInfo
// (the info panel), which keep the panel's text in ::info; and bgerror,
// which appends each message to ::bgerrors.  ::info starts empty.
void DefineUiStubs(Tcl_Interp* interp);

#endif
