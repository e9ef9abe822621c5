// SnackOnFirstUse: the Snack sound extension is there for scripts, but the
// window needs none of it, and loading it at start (the search of every
// package index, the library, its Tcl half) came before the window could map.
// It loads on the first call of any command it provides instead.
#ifndef KV_SHELL_SNACKONFIRSTUSE_H
#define KV_SHELL_SNACKONFIRSTUSE_H

#include <tcl.h>

// Enters every command Snack provides (sound, audio, snack::sound,
// snack::mixer, its dialogs and menus ...) in Tcl's auto-load index, each
// loading the package: a script's first call loads Snack and then runs as
// it did when Snack was loaded at start.  Where Snack is missing the call
// fails as any unknown command does, and nothing is reported, as before.
// "package require snack" keeps working as ever.  Changes the global array
// auto_index only.
void InstallSnackOnFirstUse(Tcl_Interp* interp);

#endif
