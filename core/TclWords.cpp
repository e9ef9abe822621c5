// Command words read as numbers, with the message a refused word leaves.
#include "core/TclWords.h"

namespace {

// The refusal of word i: what was expected, the word, and the usage line.
bool Refuse(Tcl_Interp* interp, int objc, Tcl_Obj* const* objv, int i, const std::string& expected,
            const char* usage) {
    if (!interp) return false;
    std::string text = "expected " + expected + " but got \"" + TclWord(objc, objv, i) + "\"";
    if (usage) text += std::string("\nusage: ") + TclWord(objc, objv, 0) + " " + usage;
    SetTclResult(interp, text);
    return false;
}

// A bound as the message prints it: whole numbers in full, others by "%g".
std::string Bound(double value) {
    char text[64];
    // The range test comes first: converting a number beyond long long's range is undefined.
    const bool whole = value < 1e15 && value > -1e15 && value == static_cast<double>(static_cast<long long>(value));
    std::snprintf(text, sizeof text, whole ? "%.0f" : "%g", value);
    return text;
}

}  // namespace

bool TclWholeNumber(Tcl_Interp* interp, int objc, Tcl_Obj* const* objv, int i, int low, int high, const char* usage,
                    int& out) {
    if (i < objc && ReadWholeNumber(TclWord(objc, objv, i), low, high, out)) return true;
    return Refuse(interp, objc, objv, i, "a whole number from " + Bound(low) + " to " + Bound(high), usage);
}

bool TclDecimal(Tcl_Interp* interp, int objc, Tcl_Obj* const* objv, int i, double low, double high, const char* usage,
                double& out) {
    if (i < objc && ReadDecimalInRange(TclWord(objc, objv, i), low, high, out)) return true;
    const bool everyFinite = low <= -DBL_MAX && high >= DBL_MAX;
    return Refuse(interp, objc, objv, i,
                  everyFinite ? std::string("a finite decimal number")
                              : "a finite decimal number from " + Bound(low) + " to " + Bound(high),
                  usage);
}
