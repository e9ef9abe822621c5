// The scene sub-commands of "kv": load, create, save, hide, show, delete,
// reload, explain, list, tell, origin and blend threshold.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene/AddressGroups.h"
#include "scene/Addressable.h"
#include "scene/DottedAddress.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "scene/SceneFileGlue.h"
#include "shell/KvSubcommands.h"
#include "shell/WindowNotices.h"
#include "shell/MainWindow.h"
#include "shell/ToglWindow.h"
#include "textures/TextureMap.h"

namespace {

// An object id: the leading decimal integer of its word (none reads 0).
int ObjectId(Tcl_Obj* word) { return static_cast<int>(std::strtol(Tcl_GetString(word), nullptr, 10)); }

// A number: the leading decimal floating-point number of its word.
double Number(Tcl_Obj* word) { return std::strtod(Tcl_GetString(word), nullptr); }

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
Object* ExistingObject(KvCommand& kv, Tcl_Interp* interp, Tcl_Obj* const objv[]) {
    Scene3D* scene = SceneOf(kv, interp);
    Object* object = scene ? scene->GetObject(ObjectId(objv[2])) : nullptr;
    if (scene && !object) Tcl_AppendResult(interp, "Invalid object id: ", Tcl_GetString(objv[2]), nullptr);
    return object;
}

}  // namespace

int KvExplainObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    Object* object = ExistingObject(kv, interp, objv);
    if (!object) return TCL_ERROR;
    object->Explain(nullptr, 0);
    return TCL_OK;
}

int KvHideObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    if (Scene3D* scene = SceneOf(kv, interp)) scene->HideObject(ObjectId(objv[2]));
    return kv.GetScene() ? TCL_OK : TCL_ERROR;
}

int KvShowObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    if (Scene3D* scene = SceneOf(kv, interp)) scene->ShowObject(ObjectId(objv[2]));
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
    double x = objc == 7 ? Number(objv[4]) : 0.0;
    double y = objc == 7 ? Number(objv[5]) : 0.0;
    double z = objc == 7 ? Number(objv[6]) : 0.0;
    scene->NewObject(Tcl_GetString(objv[2]), KvCommand::KvInterp, Tcl_GetString(objv[3]), x, y, z);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int KvSaveObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 4) return MissingArgument(interp, objv, "object id and file name");
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    scene->SaveObject(ObjectId(objv[2]), Tcl_GetString(objv[3]));
    return TCL_OK;
}

int KvDeleteObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    Object* object = ExistingObject(kv, interp, objv);
    if (!object) return TCL_ERROR;
    object->MarkForDeletion();
    return TCL_OK;
}

int KvReloadObject(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return MissingArgument(interp, objv, "object id");
    Scene3D* scene = SceneOf(kv, interp);
    if (!scene) return TCL_ERROR;
    // An id that names no object passes none, which reloads every object.
    scene->ReloadObject(scene->GetObject(ObjectId(objv[2])));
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
    const bool written = EvalTcl("puts $outfile textures") == 0 && WriteSceneTextures(*scene, dir) &&
                         EvalTcl("puts $outfile objects") == 0 && WriteSceneObjects(*scene, dir);
    if (written) return TCL_OK;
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
    scene->ObjectExtension(ObjectId(objv[2]), extension);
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
    double value = objc > 2 ? Number(objv[2]) : -1.0;
    if (value < 0.0 || value > 1.0) {
        Tcl_AppendResult(interp, "Argument expected between 0.0 and 1.0", nullptr);
        return TCL_ERROR;
    }
    TextureMap::SetTransparentBlendThreshold(static_cast<float>(value));
    return TCL_OK;
}
