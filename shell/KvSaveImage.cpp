// kv saveimage: the main window's picture as a PNG file.
#include <string>

#include "shell/KvSubcommands.h"
#include "shell/MainWindow.h"
#include "shell/WindowPicture.h"

// kv saveimage FILE: writes what the main window shows, at its size, to FILE
// as PNG.  Answers TCL_OK with an empty result, or TCL_ERROR with the reason
// (and the reason alone in the error code {KV SAVE reason}).
int KvSaveImage(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc != 3) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: kv saveimage <file>", -1));
        return TCL_ERROR;
    }
    const std::string file = Tcl_GetString(objv[2]);
    std::string error;
    // The picture the view ends up showing, not a step of its refinement.
    if (MainWindow::Instance) MainWindow::Instance->RefineToEnd();
    if (!MainWindow::Instance || !WindowPicture::SavePng(*MainWindow::Instance, file, error)) {
        if (!MainWindow::Instance) error = "no main window";
        const std::string message = "Cannot save the image " + file + ": " + error;
        Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
        Tcl_SetErrorCode(interp, "KV", "SAVE", error.c_str(), nullptr);
        return TCL_ERROR;
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}
