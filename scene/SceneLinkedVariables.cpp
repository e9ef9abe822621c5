// The scene's linked Tcl variables; see SceneLinkedVariables.h.
#include "scene/SceneLinkedVariables.h"

#include <cstring>

#include "core/TclHost.h"

namespace {
// A copy of text in Tcl's memory, as a linked string variable holds it.
char* TclCopy(const std::string& text) {
    // Tcl requires the value of a linked string to come from its own allocator. The extra byte
    // holds the terminating zero.
    char* copy = Tcl_Alloc(static_cast<unsigned>(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
}  // namespace

SceneLinkedVariables::~SceneLinkedVariables() {
    // The link refers to the member linkedProjectionName itself, so it has to go before the text
    // is freed and the object ends; a later read in Tcl would follow a dead pointer.
    if (linkedInterp && linkedProjectionName) Tcl_UnlinkVar(linkedInterp, "currentProjection");
    if (linkedProjectionName) Tcl_Free(linkedProjectionName);
}

void SceneLinkedVariables::SetProjectionName(const std::string& name) {
    if (!linkedInterp) return;
    char* old = linkedProjectionName;
    // The new copy is in place and Tcl has been told before the old one is freed, so the linked
    // pointer refers to live memory throughout.
    linkedProjectionName = TclCopy(name);
    Tcl_UpdateLinkedVar(linkedInterp, "currentProjection");
    if (old) Tcl_Free(old);
}

void SceneLinkedVariables::Link(Tcl_Interp* interp, TclHost* linker, const Addresses& addresses,
                                const std::string& projectionName) {
    if (!interp) return;
    auto link = [&](const char* name, void* address, int type) {
        if (linker)
            linker->LinkVar(name, address, type);
        else
            Tcl_LinkVar(interp, name, static_cast<char*>(address), type);
    };
    // The holder is a window pointer: scripts may read it, never write it.
    link("highResMutexHolder", addresses.highResHolder, TCL_LINK_WIDE_INT | TCL_LINK_READ_ONLY);
    link("drewLowRes", addresses.drewLowRes, TCL_LINK_INT);
    // Tcl stores a script's new value directly in this double and refuses text that is not a
    // number.
    link("interactivityHint", addresses.interactivityHint, TCL_LINK_DOUBLE);
    // Set before linking, because Tcl reads the pointer at once to give the variable its first
    // value.
    linkedProjectionName = TclCopy(projectionName);
    link("currentProjection", &linkedProjectionName, TCL_LINK_STRING | TCL_LINK_READ_ONLY);
    linkedInterp = interp;
    EvalTcl(
        "addOption {Interactivity Hint} cascade {{ Best Interactivity} 1.0\t\t\t\t\t\t\t"
        "{ High Interactivity} 0.75\t\t\t\t\t\t\t{ Balanced}           0.5\t\t\t\t\t\t\t"
        "{ High Resolution}  0.25\t\t\t\t\t\t\t{ Best Resolution}    0.0} interactivityHint");
}
