// The stand-ins for the user interface script; see UiStubs.h.
#include "UiStubs.h"

void DefineUiStubs(Tcl_Interp* interp) {
    Tcl_Eval(interp,
             "set ::info {}\n"
             "proc addobj {args} {}\n"
             "proc removeobj {args} {}\n"
             "proc addtexture {args} {}\n"
             "proc clearObjectInfo {} { set ::info {} }\n"
             "proc appendObjectInfo {text} { append ::info $text }\n"
             "proc bgerror {message} { lappend ::bgerrors $message }\n");
}
