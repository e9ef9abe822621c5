// Small readers of a command's words and writers of its result, shared by
// every command procedure that takes its words as Tcl objects.
#ifndef KV_CORE_TCLWORDS_H
#define KV_CORE_TCLWORDS_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tcl.h>

// The word at index i, or "" past the end.
inline const char* TclWord(int objc, Tcl_Obj* const* objv, int i) {
    return i >= 0 && i < objc ? Tcl_GetString(objv[i]) : "";
}

// The leading decimal number of word i; 0 past the end or without digits.
inline double TclNumber(int objc, Tcl_Obj* const* objv, int i) {
    return std::strtod(TclWord(objc, objv, i), nullptr);
}

// Reads a word as a whole integer or number; false, out unchanged, when it
// is none.
inline bool ReadTclInt(Tcl_Obj* word, int& out) { return Tcl_GetIntFromObj(nullptr, word, &out) == TCL_OK; }
inline bool ReadTclFloat(Tcl_Obj* word, float& out) {
    double d = 0.0;
    if (Tcl_GetDoubleFromObj(nullptr, word, &d) != TCL_OK) return false;
    out = float(d);
    return true;
}

// Sets the interpreter's result to text.
inline void SetTclResult(Tcl_Interp* interp, const std::string& text) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
}

// Up to three numbers through a printf format ("%f %f %f").
inline std::string FormatNumbers(const char* format, double a, double b = 0, double c = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

#endif
