// The kv command's dispatcher: one table of sub-commands in the order the
// words are compared.
#include "shell/KvCommand.h"

#include <cstring>
#include <string>

#include "core/LongWork.h"
#include "pose/Addressable.h"
#include "pose/PosableLookup.h"
#include "pose/PosableStateBase.h"
#include "shell/KvSubcommands.h"
#include "shell/MainWindow.h"

KvCommand* KvCommand::Instance = nullptr;
Tcl_Interp* KvCommand::KvInterp = nullptr;

namespace {

long couplingCounter = 0;

struct SubcommandEntry {
    const char* name;
    KvSubcommandProc* proc;
};

// Compared in this order; the first match wins.
const SubcommandEntry subcommands[] = {
    {"posable", KvPosable},
    {"explainobject", KvExplainObject},
    {"hideobject", KvHideObject},
    {"showobject", KvShowObject},
    {"loadobject", KvLoadObject},
    {"openobject", KvOpenObject},
    {"newobject", KvNewObject},
    {"saveobject", KvSaveObject},
    {"deleteobject", KvDeleteObject},
    {"reloadobject", KvReloadObject},
    {"buildscene", KvBuildScene},
    {"clearScene", KvClearScene},
    {"getObjectTypes", KvGetObjectTypes},
    {"getObjectExtensions", KvGetObjectExtensions},
    {"getobjext", KvGetObjExt},
    {"projection", KvProjection},
    {"animator", KvAnimator},
    {"tellObject", KvTellObject},
    {"tellSelectedObject", KvTellSelectedObject},
    {"address", KvAddress},
    {"getOrigin", KvGetOrigin},
    {"setTransparentBlendThreshold", KvSetTransparentBlendThreshold},
    {"saveimage", KvSaveImage},
    {"savefile", KvSaveFile},
    {"texturestore", KvTextureStore},
};

const char* const listedOptions =
    "\tposable\n\tprojection\n\tanimator\n\taddress\n\tloadobject\n\tsaveobject\n"
    "\thideobject\n\tshowobject\n\tdeleteobject\n\treloadobject\n\texplainobject\n"
    "\tbuildscene\n\tclearScene\n\tgetObjectTypes\n\tgetObjectExtensions\n\tgetobjext\n"
    "\ttellObject\n\ttellSelectedObject\n\tgetOrigin\n\tsetTransparentBlendThreshold\n";

}  // namespace

KvCommand::KvCommand() : window(MainWindow::Instance) { Instance = this; }

int KvCommand::PackageInit(Tcl_Interp* interp) {
    KvInterp = interp;
    if (Tcl_PkgProvide(interp, "Kv", "1.0") != TCL_OK) return 1;
    Tcl_CreateObjCommand(interp, "kv", &KvCommand::Dispatch, this, nullptr);
    return 0;
}

int KvCommand::Dispatch(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    KvCommand& kv = *static_cast<KvCommand*>(cd);
    if (objc < 2) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("valid options are as follows:\n", -1));
        Tcl_AppendResult(interp, listedOptions, nullptr);
        return TCL_ERROR;
    }
    const char* word = Tcl_GetString(objv[1]);
    // What long work is under way ("" when none) answers during it too, so
    // that a script's timer can wait for a load to end.
    if (!std::strcmp(word, "busy")) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(LongWork::BusyMessage().c_str(), -1));
        return TCL_OK;
    }
    // A script run while a long load services events (a timer) could load,
    // delete or tell objects under the load's feet.
    if (LongWork::Active()) {
        Tcl_AppendResult(interp, "kv ", word, ": ", LongWork::BusyMessage().c_str(), nullptr);
        return TCL_ERROR;
    }
    for (const SubcommandEntry& entry : subcommands)
        if (!std::strcmp(word, entry.name)) return entry.proc(kv, interp, objc, objv);
    Tcl_AppendResult(interp, "kv: Unknown option: ", word, ".\n", "valid options are as follows:\n",
                     listedOptions, nullptr);
    return TCL_ERROR;
}

long KvCommand::NextCouplingNumber() { return couplingCounter++; }

int KvCommand::LookupPosable(const char* name, Addressable** addressable, PosableStateBase** state,
                             bool required) {
    if (!name) return 1;
    Addressable* found = nullptr;
    PosableStateBase* pose = FindPosableState(name, &found);
    if (addressable) *addressable = found;
    if (state) *state = pose;
    if (!pose && required) {
        Tcl_AppendResult(KvInterp, "Invalid posable: ", name, nullptr);
        return 1;
    }
    if (!found) {
        Tcl_AppendResult(KvInterp, "Invalid address: ", name, nullptr);
        return 1;
    }
    return 0;
}

int KvCommand::ListChildren(DottedAddress* node) {
    // A Tcl list: a name with blanks or braces stays one element, and plain
    // names come out as the same words joined by one blank.
    Tcl_Obj* names = Tcl_NewListObj(0, nullptr);
    for (int i = 0; node; ++i) {
        DottedAddress* child = node->GetChild(i);
        if (!child) break;
        const char* full = child->FullName();
        if (!full) continue;  // an unnamed child has no name to list
        Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(full, -1));
    }
    Tcl_SetObjResult(KvInterp, names);
    return TCL_OK;
}
