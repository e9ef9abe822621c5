// The application-initialisation procedure handed to Tk's main routine:
// packages, widget callbacks and sub-commands, linked variables and the
// configuration search.
#include <tk.h>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "shell/KvCommand.h"
#include "shell/GlStateKeeper.h"
#include "shell/InputMethodsAfterMapping.h"
#include "shell/LongWorkInput.h"
#include "shell/ScriptInput.h"
#include "shell/SnackOnFirstUse.h"
#include "shell/ToglAdapter.h"
#include "shell/ToglWindow.h"
#include "shell/WidgetWords.h"

namespace {

// Every Korvel3D.conf that exists is sourced, the later overriding the
// earlier: the directory named by KORVEL3D, then ~/.Korvel3D/, then the
// working directory.  A failing file stops the search silently.
const char configurationSearch[] =
    "set appdir {}\n"
    "set datadir {}\n"
    "set iorFilename {}\n"
    "set configfilename Korvel3D.conf\n"
    "if {[info exists env(KORVEL3D)]} {\n"
    "    set configfilepath $env(KORVEL3D)\n"
    "    puts \"$configfilepath found in env var\"\n"
    "    if {[file exists [file join $configfilepath $configfilename]]} {\n"
    "        source [file join $configfilepath $configfilename]\n"
    "    }\n"
    "}\n"
    "set configfilepath ~/.Korvel3D/\n"
    "if {[file exists [file join $configfilepath $configfilename]]} {\n"
    "    source [file join $configfilepath $configfilename]\n"
    "}\n"
    "set configfilepath {}\n"
    "if {[file exists [file join $configfilepath $configfilename]]} {\n"
    "    source [file join $configfilepath $configfilename]\n"
    "}\n"
    "set tcl_rcFileName [file join $appdir ./visualizer.tcl]\n";


// The write trace of the stereo switches: a window draws its eyes when it
// redraws, so every window redraws at its next idle tick, also when a
// timer or standard input sets them while the viewer runs.
char* RedrawOnStereoChange(ClientData, Tcl_Interp*, const char*, const char*, int) {
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
    return nullptr;
}

}  // namespace

// A viewer whose set-up failed (no display, no Togl) would otherwise go on
// as a plain Tcl shell and end with status 0, as if it had opened: Tk's
// own message goes to the error stream and the process ends with status 1.
// Returns only when the step succeeded.
static void EndUnlessStarted(Tcl_Interp* interp, int result) {
    if (result == TCL_OK) return;
    Tcl_Channel err = Tcl_GetStdChannel(TCL_STDERR);
    if (err) {
        Tcl_WriteChars(err, "application-specific initialization failed: ", -1);
        Tcl_WriteObj(err, Tcl_GetObjResult(interp));
        Tcl_WriteChars(err, "\n", 1);
        Tcl_Flush(err);
    }
    Tcl_Exit(1);
}

int ToglWindow::AppInit(Tcl_Interp* interp) {
    EndUnlessStarted(interp, Tcl_Init(interp));
    EndUnlessStarted(interp, Tk_Init(interp));
    EndUnlessStarted(interp, ToglAdapter::Init(interp));
    if (!KvCommand::Instance) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("the kv command has no viewer behind it", -1));
        EndUnlessStarted(interp, TCL_ERROR);
    }
    EndUnlessStarted(interp, KvCommand::Instance->PackageInit(interp) == 0 ? TCL_OK : TCL_ERROR);

    ToglAdapter::Callbacks callbacks{&ToglWindow::OnToglCreate, &ToglWindow::OnToglDestroy,
                                     &ToglWindow::OnToglDisplay, &ToglWindow::OnToglReshape,
                                     &ToglWindow::DispatchSubcommand};
    EndUnlessStarted(interp, ToglAdapter::RegisterCallbacks(interp, callbacks));
    for (const WidgetWordRow& row : WidgetWordRows) ToglAdapter::RegisterSubcommand(row.word);
    InstallLongWorkInput();
    // Before Tk's main routine would install its own reader of commands.
    ScriptInput::Install(interp);
    InstallGlStateKeeper();

    Tcl_LinkVar(interp, "stereoflag", reinterpret_cast<char*>(&StereoFlag), TCL_LINK_INT);
    Tcl_LinkVar(interp, "ssstereoflag", reinterpret_cast<char*>(&SsStereoFlag), TCL_LINK_INT);
    for (const char* name : {"stereoflag", "ssstereoflag"})
        Tcl_TraceVar(interp, name, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES, RedrawOnStereoChange, nullptr);
    Tcl_LinkVar(interp, "dominantEye", reinterpret_cast<char*>(&DominantEye), TCL_LINK_INT);
    Tcl_LinkVar(interp, "oneEyedFlag", reinterpret_cast<char*>(&OneEyedFlag), TCL_LINK_INT);
    Tcl_LinkVar(interp, "iorFilename", reinterpret_cast<char*>(&IorFilename), TCL_LINK_STRING);

    Tcl_SetVar(interp, "tcl_rcFileName", "./visualizer.tcl", TCL_GLOBAL_ONLY);

    // Evaluated from a writable copy, as Tcl may modify the script text.
    Tcl_Obj* search = Tcl_NewStringObj(configurationSearch, -1);
    Tcl_IncrRefCount(search);
    Tcl_EvalObjEx(interp, search, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(search);
    Tcl_ResetResult(interp);

    // The configuration may have turned input methods off; otherwise they
    // are off only until the main window is up.
    InputMethodsAfterMapping::Instance().Suspend(interp);
    WindowEventMediator().Add(&InputMethodsAfterMapping::Instance(), -1);

    // The Snack sound extension, for scripts: loaded by the first command
    // of it that a script calls; a missing one is not reported.
    InstallSnackOnFirstUse(interp);

    if (PendingWindow) PendingWindow->Init(interp);
    return TCL_OK;
}
