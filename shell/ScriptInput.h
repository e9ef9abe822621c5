// ScriptInput: reads Tcl commands from standard input (a terminal, or the
// script a test or another program pipes in) in place of Tk's own reader,
// so that they can be held back while long work runs.
//
// Tk's reader hands each complete command to the interpreter as standard
// input becomes readable, but once it has read a piece of the input, the
// lines already in Tcl's buffer come through a timer of the channel's, and
// the timers run inside long work (LongWork::ServiceEvents): a piped
// script's next commands then ran in the middle of a load that a timer had
// started (the file of -f, on the first tick), saw its half-done state and
// were refused as busy.  Here the reader's interest in the channel is taken
// away while long work holds input (Hold), which ends the channel's timer
// too, and given back after (Release): the held commands then run, in
// order, once the work is done.
//
// Otherwise it behaves as Tk's reader does: a command whose result is an
// error has it written on the error stream; on a terminal results are
// written on standard output, a prompt shows, and the end of input ends the
// program; on a pipe the end of input only ends the reading.
#ifndef KV_SHELL_SCRIPTINPUT_H
#define KV_SHELL_SCRIPTINPUT_H

#include <tcl.h>

namespace ScriptInput {
// Takes standard input over from Tk for interp: to be called from the
// application's initialisation, before Tk's main routine looks for a
// standard input of its own to read.  Does nothing when there is none.
void Install(Tcl_Interp* interp);
// Stops reading commands until Release (nested holds count).
void Hold();
// Reads commands again once the last hold is released.
void Release();
// True while commands are held back (tests).
bool Held();
}  // namespace ScriptInput

#endif
