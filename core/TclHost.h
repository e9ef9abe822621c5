// TclHost: what every layer may ask of the program's one Tcl interpreter and
// of the window whose events and drawing it handles: the interpreter, script
// evaluation (plain or as a list of words), the dominant eye, linked
// variables and the widget's names.  The windows implement it; code below
// the shell reaches Tcl only through here.
#ifndef KV_CORE_TCLHOST_H
#define KV_CORE_TCLHOST_H

#include <string>
#include <vector>
#include <tcl.h>

class TclHost {
public:
    virtual ~TclHost() = default;

    // Links a Tcl variable to a program variable in the host's interpreter
    // and appends the name to globalVariables.  Returns 0, or 1 after
    // printing errorInfo.
    int LinkVar(const char* name, void* address, int type);
    // The interpreter LinkVar uses: the widget's own, else Interp.
    virtual Tcl_Interp* HostInterp() const { return Interp; }
    // The widget's path and its identifier; "" before the widget exists.
    virtual std::string WidgetPath() const { return ""; }
    virtual std::string WidgetIdent() const { return ""; }

    // The program's interpreter (null before start-up).
    static Tcl_Interp* Interp;
    // Linked as dominantEye: 0 left, 1 right.  Progressive drawing advances
    // only for this eye or for a mono view.
    static int DominantEye;
};

// Evaluates a script in TclHost::Interp; returns 0 on success, 1 after
// reporting the error through bgerror.  out, when given, receives the result.
int EvalTcl(const std::string& script, std::string* out = nullptr);
// Evaluates a command built as a list of words (safe for any word content).
int EvalTclWords(const std::vector<std::string>& words, std::string* out = nullptr);
// The same for a procedure the script may leave out: nothing (and 0) when
// no command words[0] is defined.
int EvalTclWordsIfDefined(const std::vector<std::string>& words);

#endif
