// TellScript: a script told to an object as `kv tellObject` tells it: the
// script split as a Tcl list into words and handed over, the object's answer
// left in the interpreter.  Returns the object's Tcl code.
#ifndef KV_TESTS_TELLSCRIPT_H
#define KV_TESTS_TELLSCRIPT_H

#include <tcl.h>

#include <string>

#include "pose/TellableInterface.h"

inline int TellScript(TellableInterface& t, Tcl_Interp* interp, const std::string& script) {
    Tcl_Obj* list = Tcl_NewStringObj(script.c_str(), -1);
    Tcl_IncrRefCount(list);
    int n = 0;
    Tcl_Obj** words = nullptr;
    Tcl_ListObjGetElements(interp, list, &n, &words);
    const int r = t.Tell(n, words, interp);
    Tcl_DecrRefCount(list);
    return r;
}

#endif
