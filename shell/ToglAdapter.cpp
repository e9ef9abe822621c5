// Togl 2.0 behind the program's callback model (see ToglAdapter.h).
#include "shell/ToglAdapter.h"

#include <GL/glx.h>
#include <togl.h>

#include <cstring>
#include <set>
#include <string>


namespace {

struct AdapterState {
    ToglAdapter::Callbacks callbacks{};
    std::set<std::string> words;
    Tcl_Command realTogl = nullptr;
};

AdapterState& State() {
    static AdapterState state;
    return state;
}

// The widget command Togl made, kept so every word we do not answer reaches it.
struct WrappedCommand {
    Tcl_CmdInfo original;
};

int WidgetObjCmd(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Togl_GetToglFromObj checks that the path's command is Togl's own, which it
// no longer is once wrapped; the wrapped command keeps Togl's client data,
// which is the widget.
Togl* ToglFromPath(Tcl_Interp* interp, Tcl_Obj* path) {
    Tcl_CmdInfo info;
    if (Tcl_GetCommandInfo(interp, Tcl_GetString(path), &info) && info.objProc == WidgetObjCmd)
        return static_cast<Togl*>(static_cast<WrappedCommand*>(info.objClientData)->original.objClientData);
    Togl* togl = nullptr;
    if (Togl_GetToglFromObj(interp, path, &togl) != TCL_OK) {
        Tcl_ResetResult(interp);
        return nullptr;
    }
    return togl;
}

// Togl 2.0's own widget words; they always reach Togl.
bool IsToglWord(const char* word) {
    static const std::set<std::string> words = {
        "cget", "configure", "extensions", "postredisplay", "render", "swapbuffers", "makecurrent",
        "takephoto", "loadbitmapfont", "unloadbitmapfont", "write", "uselayer", "showoverlay",
        "hideoverlay", "postredisplayoverlay", "renderoverlay", "existsoverlay", "ismappedoverlay",
        "getoverlaytransparentvalue", "drawbuffer", "clear", "frustum", "ortho", "numeyes", "contexttag"};
    return words.count(word) > 0;
}

// Registered words go to the program; so does any other word that is not
// Togl's on a widget bound to a program window, so that the window refuses
// it in its own words.
int WidgetObjCmd(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    WrappedCommand* wrapped = static_cast<WrappedCommand*>(cd);
    if (objc >= 2 && State().callbacks.subcommand) {
        const char* word = Tcl_GetString(objv[1]);
        if (State().words.count(word)) {
            Togl* togl = ToglFromPath(interp, objv[0]);
            return State().callbacks.subcommand(togl, interp, objc, objv);
        }
        if (!IsToglWord(word)) {
            Togl* togl = ToglFromPath(interp, objv[0]);
            if (togl && Togl_GetClientData(togl)) return State().callbacks.subcommand(togl, interp, objc, objv);
        }
    }
    return wrapped->original.objProc(wrapped->original.objClientData, interp, objc, objv);
}

void FreeWrapped(ClientData cd) {
    WrappedCommand* wrapped = static_cast<WrappedCommand*>(cd);
    if (wrapped->original.deleteProc) wrapped->original.deleteProc(wrapped->original.deleteData);
    delete wrapped;
}

// Puts our procedure in front of the widget's own command.
void WrapWidgetCommand(Tcl_Interp* interp, const char* path) {
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, path, &info) || info.objProc == WidgetObjCmd) return;
    WrappedCommand* wrapped = new WrappedCommand{info};
    Tcl_CmdInfo mine = info;
    mine.objProc = WidgetObjCmd;
    mine.objClientData = wrapped;
    mine.deleteProc = FreeWrapped;
    mine.deleteData = wrapped;
    Tcl_SetCommandInfo(interp, path, &mine);
}

// Each callback command receives the widget path.  Errors are never returned:
// Togl destroys a widget whose create or reshape command fails.
int CallbackCmd(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 2) return TCL_OK;
    Togl* togl = ToglFromPath(interp, objv[1]);
    if (!togl) return TCL_OK;
    const ToglAdapter::Callbacks& cb = State().callbacks;
    switch (reinterpret_cast<intptr_t>(cd)) {
    case 0:
        WrapWidgetCommand(interp, Tcl_GetString(objv[1]));
        ToglAdapter::SetClientData(togl, nullptr);
        if (cb.create) cb.create(togl);
        break;
    case 1:
        if (cb.destroy) cb.destroy(togl);
        break;
    case 2:
        if (cb.display) cb.display(togl);
        break;
    case 3:
        if (cb.reshape) cb.reshape(togl);
        break;
    }
    return TCL_OK;
}

// Our "togl": the real one with our four callback options added in front, so a
// script's own options still win.
int ToglCreateCmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    Tcl_Obj* cmd = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(cmd);
    Tcl_ListObjAppendElement(interp, cmd, Tcl_NewStringObj("::korvel::togl", -1));
    if (objc > 1) Tcl_ListObjAppendElement(interp, cmd, objv[1]);
    static const char* const opts[] = {"-createcommand", "::korvel::toglCreate",
                                       "-destroycommand", "::korvel::toglDestroy",
                                       "-displaycommand", "::korvel::toglDisplay",
                                       "-reshapecommand", "::korvel::toglReshape"};
    if (objc > 1)
        for (const char* o : opts) Tcl_ListObjAppendElement(interp, cmd, Tcl_NewStringObj(o, -1));
    for (int i = 2; i < objc; ++i) Tcl_ListObjAppendElement(interp, cmd, objv[i]);
    int code = Tcl_EvalObjEx(interp, cmd, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(cmd);
    return code;
}

}  // namespace

namespace ToglAdapter {

int Init(Tcl_Interp* interp) {
    return Togl_Init(interp);
}

int RegisterCallbacks(Tcl_Interp* interp, const Callbacks& callbacks) {
    State().callbacks = callbacks;
    if (Tcl_Eval(interp, "namespace eval ::korvel {}; rename ::togl ::korvel::togl") != TCL_OK)
        return TCL_ERROR;
    Tcl_CreateObjCommand(interp, "::togl", ToglCreateCmd, nullptr, nullptr);
    static const char* const names[] = {"::korvel::toglCreate", "::korvel::toglDestroy",
                                        "::korvel::toglDisplay", "::korvel::toglReshape"};
    for (intptr_t i = 0; i < 4; ++i)
        Tcl_CreateObjCommand(interp, names[i], CallbackCmd, reinterpret_cast<ClientData>(i), nullptr);
    return TCL_OK;
}

void RegisterSubcommand(const char* word) { State().words.insert(word); }

bool IsRegisteredSubcommand(const char* word) { return State().words.count(word) > 0; }

bool MakeCurrent(Togl* togl) {
    if (!togl) return false;
    Togl_MakeCurrent(togl);
    // Togl_MakeCurrent answers nothing; ask GLX whether a context is current.
    return glXGetCurrentContext() != nullptr;
}

void SwapBuffers(Togl* togl) {
    if (togl) Togl_SwapBuffers(togl);
}

int Width(Togl* togl) { return togl ? Togl_Width(togl) : 0; }
int Height(Togl* togl) { return togl ? Togl_Height(togl) : 0; }
std::string Ident(Togl* togl) {
    const char* id = togl ? Togl_Ident(togl) : nullptr;
    return id ? id : "";
}
std::string Path(Togl* togl) {
    if (!togl) return "";
    return Tk_PathName(Togl_TkWin(togl));
}
bool IsMapped(Togl* togl) { return togl && Tk_IsMapped(Togl_TkWin(togl)); }
Tcl_Interp* Interp(Togl* togl) { return togl ? Togl_Interp(togl) : nullptr; }
void* GetClientData(Togl* togl) { return togl ? Togl_GetClientData(togl) : nullptr; }
void SetClientData(Togl* togl, void* data) {
    if (togl) Togl_SetClientData(togl, data);
}
void PostRedisplay(Togl* togl) {
    if (togl) Togl_PostRedisplay(togl);
}
bool HasStereo(Togl* togl) {
    if (!MakeCurrent(togl)) return false;
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    return stereo == GL_TRUE;
}

}  // namespace ToglAdapter
