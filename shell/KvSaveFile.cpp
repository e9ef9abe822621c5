// kv savefile: a file that the script writes, saved as every file is.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "core/SafeSave.h"
#include "shell/KvSubcommands.h"

namespace {

// Answers TCL_ERROR with "Cannot save <file>: <reason>", and the reason
// alone in the error code {KV SAVE reason}.
int Refuse(Tcl_Interp* interp, const std::string& file, const std::string& reason) {
    const std::string message = "Cannot save " + file + ": " + reason;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
    Tcl_SetErrorCode(interp, "KV", "SAVE", reason.c_str(), nullptr);
    return TCL_ERROR;
}

// Closes the channel named name when the script left it open; false when
// what it held could not be written out.
bool CloseChannel(Tcl_Interp* interp, const std::string& name) {
    Tcl_Channel channel = Tcl_GetChannel(interp, name.c_str(), nullptr);
    if (!channel) return true;  // the script closed it, and heard of any failure
    const bool flushed = Tcl_Flush(channel) == TCL_OK;
    return Tcl_UnregisterChannel(interp, channel) == TCL_OK && flushed;
}

}  // namespace

// kv savefile FILE SCRIPT: evaluates SCRIPT (at global level) with the Tcl
// variable outfile naming a channel open for writing, and puts what it wrote
// in place of FILE only when the script and the writing succeeded.  A FILE
// that is a device, folder or FIFO is refused, a symbolic link is written
// through.  Answers the script's result, or TCL_ERROR with
// "Cannot save FILE: reason" and the error code {KV SAVE reason} (FILE as
// it was before).
int KvSaveFile(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc != 4) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: kv savefile <file> <script>", -1));
        return TCL_ERROR;
    }
    const std::string file = Tcl_GetString(objv[2]);
    SafeSave save;
    const int fd = save.Open(file);
    if (fd < 0) return Refuse(interp, file, save.Error());
    Tcl_Channel channel = Tcl_MakeFileChannel(reinterpret_cast<ClientData>(static_cast<intptr_t>(fd)), TCL_WRITABLE);
    if (!channel) {
        close(fd);
        save.Abandon();
        return Refuse(interp, file, "no channel for the temporary file");
    }
    Tcl_RegisterChannel(interp, channel);
    const std::string name = Tcl_GetChannelName(channel);
    // A save inside another's script (a scene's view beside it) hands the
    // outer save its channel back.
    const char* outer = Tcl_GetVar(interp, "outfile", TCL_GLOBAL_ONLY);
    const std::string outerChannel = outer ? outer : "";
    Tcl_SetVar(interp, "outfile", name.c_str(), TCL_GLOBAL_ONLY);

    Tcl_Obj* script = objv[3];
    Tcl_IncrRefCount(script);
    const int code = Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(script);
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(result);
    if (outer)
        Tcl_SetVar(interp, "outfile", outerChannel.c_str(), TCL_GLOBAL_ONLY);
    else
        Tcl_UnsetVar(interp, "outfile", TCL_GLOBAL_ONLY);
    const bool closed = CloseChannel(interp, name);

    int answer = TCL_OK;
    if (code != TCL_OK) {
        save.Abandon();
        answer = Refuse(interp, file, Tcl_GetString(result));
    } else if (!closed) {
        save.Abandon();
        answer = Refuse(interp, file, "it could not be written in full");
    } else if (!save.Commit()) {
        answer = Refuse(interp, file, save.Error());
    } else {
        Tcl_SetObjResult(interp, result);
    }
    Tcl_DecrRefCount(result);
    return answer;
}
