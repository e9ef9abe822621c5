// Snack loaded on first use; see SnackOnFirstUse.h.
#include "shell/SnackOnFirstUse.h"

namespace {

// The commands Snack 2.2 makes: its C commands (global and in its
// namespace) and the procedures of its Tcl half, as Tcl's auto-loader
// names them (a global command without its leading "::").  A command
// called before Snack loaded that is missing here fails as unknown.
const char* const SnackCommands[] = {
    "sound", "audio",
    "::snack::sound", "::snack::audio", "::snack::mixer", "::snack::filter", "::snack::debug",
    "::snack::setUseOldObjAPI", "::snack::isyn", "::snack::osyn", "::snack::ca",
    "::snack::addExtTypes", "::snack::addLoadTypes", "::snack::addSaveTypes", "::snack::createIcons",
    "::snack::deleteInvalidShapeFile", "::snack::ext2fmt", "::snack::flipScaleValue", "::snack::fmt2ext",
    "::snack::frequencyAxis", "::snack::gainBox", "::snack::getOpenFile", "::snack::getSaveFile",
    "::snack::hset", "::snack::levelMeter", "::snack::loadTypes", "::snack::makeDialogBox",
    "::snack::makeShapeFileDeleteable", "::snack::menuBind", "::snack::menuCascade", "::snack::menuCheck",
    "::snack::menuCommand", "::snack::menuDelete", "::snack::menuDeleteByIndex", "::snack::menuEntryOff",
    "::snack::menuEntryOn", "::snack::menuGet", "::snack::menuInit", "::snack::menuPane",
    "::snack::menuRadio", "::snack::menuSeparator", "::snack::mixerDialog", "::snack::progressCallback",
    "::snack::saveTypes", "::snack::swapListElem", "::snack::timeAxis",
};

// Tcl's auto-loader evaluates this and then looks for the command again; a
// failed load is caught so that the caller sees the usual unknown command.
const char LoadSnack[] = "catch {package require snack}";

}  // namespace

void InstallSnackOnFirstUse(Tcl_Interp* interp) {
    Tcl_Obj* load = Tcl_NewStringObj(LoadSnack, -1);
    Tcl_IncrRefCount(load);
    for (const char* name : SnackCommands)
        Tcl_SetVar2Ex(interp, "auto_index", name, load, TCL_GLOBAL_ONLY);
    Tcl_DecrRefCount(load);
}
