// The scene sub-commands of "kv": load, create, save, hide, show, delete,
// reload, explain, list, tell, origin and blend threshold.
#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

#include "core/TclWords.h"

#include "pose/AddressGroups.h"
#include "pose/Addressable.h"
#include "pose/DottedAddress.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "scene/SceneFileGlue.h"
#include "shell/KvSubcommands.h"
#include "shell/WindowNotices.h"
#include "shell/MainWindow.h"
#include "shell/ToglWindow.h"
#include "textures/TextureMap.h"

namespace {

// The object id in word 2: a whole number from 0, or false after the
// refusal and the sub-command's usage ("kv <word> <id> <rest>").
bool ReadObjectId(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int& id, const char* rest = "") {
    const std::string usage = std::string(Tcl_GetString(objv[1])) + " <id>" + rest;
    return TclWholeNumber(interp, objc, objv, 2, 0, INT_MAX, usage.c_str(), id);
}

// Every sub-command that takes a required word answers this without it.
int MissingArgument(Tcl_Interp* interp, Tcl_Obj* const objv[], const char* what) {
    Tcl_AppendResult(interp, "kv ", Tcl_GetString(objv[1]), ": missing ", what, nullptr);
    return TCL_ERROR;
}

Scene3D* SceneOf(KvCommand& kv, Tcl_Interp* interp) {
    if (!kv.GetScene()) Tcl_AppendResult(interp, "kv: no scene", nullptr);
    return kv.GetScene();
}

// The object named by the id word objv[2], or null after a message.
Object* ExistingObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    int id = 0;
    if (!ReadObjectId(interp, objc, objv, id)) return nullptr;
    Scene3D* scene = SceneOf(kv, interp);
    Object* object = scene ? scene->GetObject(id) : nullptr;
    if (scene && !object) Tcl_AppendResult(interp, "Invalid object id: ", Tcl_GetString(objv[2]), nullptr);
    return object;
}

}  // namespace

int KvExplainObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    Object* object = ExistingObject(kv, interp, objc, objv);
    if (!object) return TCL_ERROR;
    object->Explain(nullptr, 0);
    return TCL_OK;
}

int KvHideObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    int id = 0;
    if (!ReadObjectId(interp, objc, objv, id)) return TCL_ERROR;
    if (Scene3D* scene = SceneOf(kv, interp)) scene->HideObject(id);
    return kv.GetScene() ? TCL_OK : TCL_ERROR;
}

int KvShowObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    int id = 0;
    if (!ReadObjectId(interp, objc, objv, id)) return TCL_ERROR;
    if (Scene3D* scene = SceneOf(kv, interp)) scene->ShowObject(id);
    return kv.GetScene() ? TCL_OK : TCL_ERROR;
}

int KvLoadObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "file name");
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    // Success whatever the outcome: a failure is reported in the window.
    WindowNotices::LoadAndReport(*scene, Tcl_GetString(objv[2]), KvCommand::KvInterp);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int KvOpenObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "file name");
    if (!SceneOf(kv, interp)) return TCL_ERROR;
    if (!MainWindow::Instance) {
        Tcl_AppendResult(interp, "kv openobject: no main window", nullptr);
        return TCL_ERROR;
    }
    MainWindow::Instance->OpenFile(Tcl_GetString(objv[2]));
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int KvNewObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc != 4 && objc != 7) {
        Tcl_ResetResult(interp);
        return TCL_ERROR;
    }
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    double at[3] = {0.0, 0.0, 0.0};
    for (int i = 0; objc == 7 && i < 3; ++i)
        if (!TclDecimal(interp, objc, objv, 4 + i, -DBL_MAX, DBL_MAX, "newobject <type> <name> ?<x> <y> <z>?", at[i]))
            return TCL_ERROR;
    const double x = at[0], y = at[1], z = at[2];
    scene->NewObject(Tcl_GetString(objv[2]), KvCommand::KvInterp, Tcl_GetString(objv[3]), x, y, z);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int KvSaveObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 4) return MissingArgument(interp, objv, "object id and file name");
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    int id = 0;
    if (!ReadObjectId(interp, objc, objv, id, " <file>")) return TCL_ERROR;
    scene->SaveObject(id, Tcl_GetString(objv[3]));
    return TCL_OK;
}

int KvDeleteObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    Object* object = ExistingObject(kv, interp, objc, objv);
    if (!object) return TCL_ERROR;
    object->MarkForDeletion();
    return TCL_OK;
}

int KvReloadObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    // An id that names no object passes none, which reloads every object.
    int id = 0;
    if (!ReadObjectId(interp, objc, objv, id)) return TCL_ERROR;
    scene->ReloadObject(scene->GetObject(id));
    return TCL_OK;
}

int KvBuildScene(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "directory");
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    const char* dir = Tcl_GetString(objv[2]);
    // Without a channel to write to (called outside saveScene), the answer
    // says so, once: each line's write would also report it in the
    // background.
    const char* channel = Tcl_GetVar(interp, "outfile", TCL_GLOBAL_ONLY);
    int mode = 0;
    if (!channel || !Tcl_GetChannel(interp, channel, &mode) || !(mode & TCL_WRITABLE)) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "kv buildscene: $outfile names no channel open for writing", nullptr);
        return TCL_ERROR;
    }
    // The listing stops at the first line that cannot be written and is
    // reported as failed, so that the script keeps the old scene file.
    SceneListing listing;
    const bool written = EvalTcl("puts $outfile textures") == 0 && WriteSceneTextures(*scene, dir, listing) &&
                         EvalTcl("puts $outfile objects") == 0 && WriteSceneObjects(*scene, dir, listing);
    if (written) {
        // What was listed, and what could not be saved and why: the script
        // tells the user.
        Tcl_Obj* notWritten = Tcl_NewListObj(0, nullptr);
        for (const std::string& line : listing.notWritten)
            Tcl_ListObjAppendElement(interp, notWritten, Tcl_NewStringObj(line.c_str(), -1));
        Tcl_Obj* answer[] = {Tcl_NewIntObj(listing.objects), Tcl_NewIntObj(listing.textures), notWritten};
        Tcl_SetObjResult(interp, Tcl_NewListObj(3, answer));
        return TCL_OK;
    }
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "kv buildscene: the scene listing could not be written to $outfile", nullptr);
    return TCL_ERROR;
}

int KvClearScene(KvCommand& kv, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    // Rewind answers true for an empty list; the cursor then sits on the head.
    if (!scene->Rewind())
        for (Object* object = scene->CurrentObject(); object; object = scene->NextObject()) object->MarkForDeletion();
    // The scene's textures go with it: a later save must not list them.
    scene->RemoveLoadedTextures();
    // A built-in table that Save Scene kept as a file went with the loaded
    // ones; a cleared scene has its built-in table, as a new one does.
    if (!scene->HasUnnamedTexture()) scene->CreateDefaultClut(interp);
    scene->SetProjection(nullptr, true);
    return TCL_OK;
}

int KvGetObjectTypes(KvCommand& kv, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(scene->GetObjectTypes(), -1));
    return TCL_OK;
}

int KvGetObjectExtensions(KvCommand& kv, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(scene->GetObjectExtensions(), -1));
    return TCL_OK;
}

int KvGetObjExt(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    std::string extension;
    int id = 0;
    if (!ReadObjectId(interp, objc, objv, id)) return TCL_ERROR;
    scene->ObjectExtension(id, extension);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(extension.c_str(), -1));
    return TCL_OK;
}

int KvTellObject(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    const char* name = objc > 2 ? Tcl_GetString(objv[2]) : nullptr;
    Addressable* found = nullptr;
    if (objc >= 3) {
        if (name[0] == '.') {
            found = AddressRoot()->FindAddressable(name);
        } else {
            found = ObjectGroup()->FindAddressable(name);
            if (!found) found = PosableGroup()->FindAddressable(name);
        }
    }
    if (!found) {
        Tcl_AppendResult(interp, "Invalid object: ", name ? name : "", nullptr);
        return TCL_ERROR;
    }
    return found->Tell(objc - 3, objv + 3, interp);
}

int KvTellSelectedObject(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "word");
    return Object::TellSelected(Tcl_GetString(objv[2]), interp);
}

int KvGetOrigin(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    char axis = objc > 2 ? Tcl_GetString(objv[2])[0] : '\0';
    if (axis >= 'A' && axis <= 'Z') axis = static_cast<char>(axis - 'A' + 'a');
    int index = axis == 'x' ? 0 : axis == 'y' ? 1 : axis == 'z' ? 2 : -1;
    if (index < 0) {
        Tcl_AppendResult(interp, "Required argument must be x, y, or z.", nullptr);
        return TCL_ERROR;
    }
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    char text[64];
    std::snprintf(text, sizeof text, "%f", scene->GetOrigin()[index]);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_OK;
}

int KvSetTransparentBlendThreshold(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    double value = -1.0;
    if (objc <= 2 || !ReadDecimalInRange(Tcl_GetString(objv[2]), 0.0, 1.0, value)) {
        Tcl_AppendResult(interp, "Argument expected between 0.0 and 1.0", nullptr);
        return TCL_ERROR;
    }
    TextureMap::SetTransparentBlendThreshold(static_cast<float>(value));
    return TCL_OK;
}
