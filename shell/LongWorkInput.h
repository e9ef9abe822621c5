// LongWorkInput: while long work on the Tk thread services events, the
// user's input (keys, buttons, pointer, window-manager messages such as a
// close) is held back through Tk's event restriction and delivered, in
// order, once the work is done, and so are the commands read from standard
// input (ScriptInput); only what repaints and lays out windows runs
// meanwhile.
#ifndef KV_SHELL_LONGWORKINPUT_H
#define KV_SHELL_LONGWORKINPUT_H

// Fills LongWorkGate() with the hold and release below.
void InstallLongWorkInput();

#endif
