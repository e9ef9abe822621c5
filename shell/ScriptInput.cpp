// Tcl commands from standard input, held back during long work; see
// ScriptInput.h.
#include "shell/ScriptInput.h"

#include <unistd.h>

namespace {

struct Reader {
    Tcl_Interp* interp = nullptr;
    Tcl_Channel input = nullptr;
    Tcl_DString command;  // the lines of a command not complete yet
    bool partial = false;
    bool tty = false;
    bool ended = false;    // the end of input was read
    bool running = false;  // a command from here is being evaluated
    int holds = 0;
};

Reader& TheReader() {
    static Reader reader;
    return reader;
}

void OnReadable(ClientData, int);

// Shows the prompt on a terminal: tcl_prompt1 or tcl_prompt2 when the
// script set one, else "% " (or nothing within a command).
void Prompt(Reader& r) {
    if (!r.tty) return;
    Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT);
    const char* script = Tcl_GetVar(r.interp, r.partial ? "tcl_prompt2" : "tcl_prompt1", TCL_GLOBAL_ONLY);
    if (!script || Tcl_EvalEx(r.interp, script, -1, TCL_EVAL_GLOBAL) != TCL_OK) {
        if (out && !r.partial) Tcl_WriteChars(out, "% ", 2);
    }
    if (out) Tcl_Flush(out);
    Tcl_ResetResult(r.interp);
}

// Whether the handler may read now: not while a command of its own runs
// (a command that waits must not have the next one run under it), nor
// while held, nor after the end.
bool Wanted(const Reader& r) { return r.input && !r.ended && !r.running && r.holds == 0; }

// Sets the channel handler's interest to what Wanted says.  Without it Tcl
// neither watches the channel nor runs its timer for buffered lines.
void UpdateInterest(Reader& r) {
    if (!r.input) return;
    Tcl_CreateChannelHandler(r.input, Wanted(r) ? TCL_READABLE : 0, OnReadable, nullptr);
}

// Reads one line; evaluates the command once it is complete.
void OnReadable(ClientData, int) {
    Reader& r = TheReader();
    if (!Wanted(r)) {
        UpdateInterest(r);
        return;
    }
    Tcl_DString line;
    Tcl_DStringInit(&line);
    const int length = Tcl_Gets(r.input, &line);
    if (length < 0) {
        Tcl_DStringFree(&line);
        if (!Tcl_Eof(r.input) && Tcl_InputBlocked(r.input)) return;
        // The end of input: a terminal's ends the program, a pipe's only
        // the reading (the window goes on); a command cut short is dropped.
        r.ended = true;
        Tcl_DeleteChannelHandler(r.input, OnReadable, nullptr);
        if (r.tty) Tcl_Exit(0);
        return;
    }
    // Tcl_Gets counts characters; the line's bytes are the string's.
    Tcl_DStringAppend(&r.command, Tcl_DStringValue(&line), Tcl_DStringLength(&line));
    Tcl_DStringFree(&line);
    const char* text = Tcl_DStringAppend(&r.command, "\n", 1);
    if (!Tcl_CommandComplete(text)) {
        r.partial = true;
        Prompt(r);
        return;
    }
    r.partial = false;
    r.running = true;
    UpdateInterest(r);
    Tcl_Interp* interp = r.interp;
    Tcl_Preserve(interp);
    const int code = Tcl_RecordAndEval(interp, text, TCL_EVAL_GLOBAL);
    Tcl_DStringFree(&r.command);
    r.running = false;
    UpdateInterest(r);
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    if (Tcl_GetString(result)[0] != '\0' && (code != TCL_OK || r.tty)) {
        Tcl_Channel out = Tcl_GetStdChannel(code != TCL_OK ? TCL_STDERR : TCL_STDOUT);
        if (out) {
            Tcl_WriteObj(out, result);
            Tcl_WriteChars(out, "\n", 1);
            Tcl_Flush(out);
        }
    }
    Tcl_ResetResult(interp);
    Prompt(r);
    Tcl_Release(interp);
}

// Gives standard input back to the scripts once Tk's main routine has
// looked for it ("gets stdin", "fconfigure stdin" keep working).
void RestoreStandardChannel(ClientData) {
    Reader& r = TheReader();
    if (r.input && !Tcl_GetStdChannel(TCL_STDIN)) Tcl_SetStdChannel(r.input, TCL_STDIN);
    Prompt(r);
}

}  // namespace

void ScriptInput::Install(Tcl_Interp* interp) {
    Reader& r = TheReader();
    if (r.input) return;
    Tcl_Channel input = Tcl_GetStdChannel(TCL_STDIN);
    if (!input) return;
    r.interp = interp;
    r.input = input;
    r.tty = isatty(0) != 0;
    Tcl_DStringInit(&r.command);
    // Kept open while it is out of the standard slot.
    Tcl_RegisterChannel(nullptr, input);
    // Tk's main routine reads standard input only when it finds one: it
    // finds none, and the slot is given back on the first event.
    Tcl_SetStdChannel(nullptr, TCL_STDIN);
    Tcl_CreateTimerHandler(0, RestoreStandardChannel, nullptr);
    UpdateInterest(r);
}

void ScriptInput::Hold() {
    Reader& r = TheReader();
    ++r.holds;
    UpdateInterest(r);
}

void ScriptInput::Release() {
    Reader& r = TheReader();
    if (r.holds > 0) --r.holds;
    UpdateInterest(r);
}

bool ScriptInput::Held() { return TheReader().holds > 0; }
