// Small readers of a command's words and writers of its result, shared by
// every command procedure that takes its words as Tcl objects.
#ifndef KV_CORE_TCLWORDS_H
#define KV_CORE_TCLWORDS_H

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <tcl.h>

#include "core/NumberReaders.h"

// The word at index i, or "" past the end.
inline const char* TclWord(int objc, Tcl_Obj* const* objv, int i) {
    return i >= 0 && i < objc ? Tcl_GetString(objv[i]) : "";
}

// Reads a word as a whole int or a finite decimal number within a float's
// range; false, out unchanged, when it is none.
inline bool ReadTclInt(Tcl_Obj* word, int& out) { return ReadWholeNumber(Tcl_GetString(word), INT_MIN, INT_MAX, out); }
inline bool ReadTclFloat(Tcl_Obj* word, float& out) {
    double d = 0.0;
    if (!ReadDecimalInRange(Tcl_GetString(word), -FLT_MAX, FLT_MAX, d)) return false;
    out = float(d);
    return true;
}

// Word i read as a whole number within [low, high] into out.  When it is
// none (or missing), out is unchanged and interp holds
// 'expected a whole number from low to high but got "word"', then, with a
// usage, "usage: " word 0 and the usage on a line of its own.
bool TclWholeNumber(Tcl_Interp* interp, int objc, Tcl_Obj* const* objv, int i, int low, int high, const char* usage,
                    int& out);
// Word i read as a finite decimal number within [low, high] into out; when
// it is none, out is unchanged and interp holds 'expected a finite decimal
// number but got "word"' (with the range when it is narrower than a
// double's), then the usage as above.
bool TclDecimal(Tcl_Interp* interp, int objc, Tcl_Obj* const* objv, int i, double low, double high, const char* usage,
                double& out);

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
