// kv texturestore: what the scene's textures hold, as the store counts it.
#include <string>

#include "shell/KvSubcommands.h"
#include "shell/MainWindow.h"
#include "textures/TextureStore.h"

// kv texturestore: answers the list "textures N bytes B": the textures
// made and not yet deleted (those taken out of the scene but still waiting
// for their deletion among them) and the bytes of all their levels in the
// renderer's store, read through the main window's context.  kv texturestore
// ID answers the bytes of texture ID's levels alone.  TCL_ERROR with a usage
// for other words, for an ID the store does not hold, or when no view's
// context can be made current.
int KvTextureStore(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    int id = -1;
    if (objc > 3 || (objc == 3 && Tcl_GetIntFromObj(nullptr, objv[2], &id) != TCL_OK)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: kv texturestore ?textureId?", -1));
        return TCL_ERROR;
    }
    if (!ToglWindow::MakeCurrentIfOwnProcess(MainWindow::Instance)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("kv texturestore: no view to read the store through", -1));
        return TCL_ERROR;
    }
    const TextureStore& store = TextureStore::Instance();
    std::string answer;
    if (objc == 3) {
        uint64_t bytes = 0;
        if (!store.LevelBytesOfId(id, bytes)) {
            answer = "kv texturestore: the store holds no texture " + std::to_string(id);
            Tcl_SetObjResult(interp, Tcl_NewStringObj(answer.c_str(), -1));
            return TCL_ERROR;
        }
        answer = std::to_string(bytes);
    } else {
        answer = "textures " + std::to_string(store.Count()) + " bytes " + std::to_string(store.LevelBytes());
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(answer.c_str(), -1));
    return TCL_OK;
}
