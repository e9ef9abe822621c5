// The program's Tcl interpreter and the helpers every layer evaluates
// scripts with; see TclHost.h.
#include "core/TclHost.h"

Tcl_Interp* TclHost::Interp = nullptr;
int TclHost::DominantEye = 0;

namespace {
// Runs a command word list in interp at global level; the words are not
// parsed again, so any text is safe in them.
void EvalWordsQuietly(Tcl_Interp* interp, std::vector<Tcl_Obj*> words) {
    for (Tcl_Obj* o : words) Tcl_IncrRefCount(o);
    Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : words) Tcl_DecrRefCount(o);
}

// Returns 0 and the result for TCL_OK; otherwise reports the error through
// the script's bgerror and returns 1, with the message in out.
int ReportEval(int code, std::string* out) {
    Tcl_Interp* interp = TclHost::Interp;
    if (code == TCL_OK) {
        if (out) *out = Tcl_GetStringResult(interp);
        return 0;
    }
    Tcl_Obj* message = Tcl_DuplicateObj(Tcl_GetObjResult(interp));
    Tcl_IncrRefCount(message);
    if (out) *out = Tcl_GetString(message);
    EvalWordsQuietly(interp, {Tcl_NewStringObj("bgerror", -1), message});
    Tcl_DecrRefCount(message);
    return 1;
}
}  // namespace

int TclHost::LinkVar(const char* name, void* address, int type) {
    Tcl_Interp* interp = HostInterp();
    if (!interp) return 1;
    if (Tcl_LinkVar(interp, name, static_cast<char*>(address), type) != TCL_OK) {
        Tcl_Obj* info = Tcl_GetVar2Ex(interp, "errorInfo", nullptr, TCL_GLOBAL_ONLY);
        EvalWordsQuietly(interp, {Tcl_NewStringObj("puts", -1), info ? info : Tcl_GetObjResult(interp)});
        return 1;
    }
    EvalWordsQuietly(interp, {Tcl_NewStringObj("lappend", -1), Tcl_NewStringObj("globalVariables", -1),
                              Tcl_NewStringObj(name, -1)});
    return 0;
}

int EvalTcl(const std::string& script, std::string* out) {
    if (!TclHost::Interp) return 1;
    return ReportEval(Tcl_EvalEx(TclHost::Interp, script.c_str(), -1, TCL_EVAL_GLOBAL), out);
}

int EvalTclWords(const std::vector<std::string>& words, std::string* out) {
    Tcl_Interp* interp = TclHost::Interp;
    if (!interp || words.empty()) return 1;
    std::vector<Tcl_Obj*> objv;
    for (const std::string& w : words) objv.push_back(Tcl_NewStringObj(w.c_str(), static_cast<int>(w.size())));
    for (Tcl_Obj* o : objv) Tcl_IncrRefCount(o);
    int code = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
    return ReportEval(code, out);
}

int EvalTclWordsIfDefined(const std::vector<std::string>& words) {
    Tcl_Interp* interp = TclHost::Interp;
    if (!interp || words.empty()) return 0;
    if (!Tcl_FindCommand(interp, words[0].c_str(), nullptr, TCL_GLOBAL_ONLY)) return 0;
    return EvalTclWords(words);
}
