// ToglAdapter: the one place that speaks Togl 2.0.  Togl 2.0 has no C
// callbacks and refuses widget words it does not know, so the adapter wraps
// the "togl" creation command to give every widget our create, destroy,
// display and reshape commands, and wraps each widget's command so that our
// registered sub-commands reach the program while Togl's own words keep
// working.  No X11 or Togl header leaks out of this unit.
#ifndef KV_SHELL_TOGLADAPTER_H
#define KV_SHELL_TOGLADAPTER_H

#include <string>
#include <tcl.h>

struct Togl;

namespace ToglAdapter {

struct Callbacks {
    void (*create)(Togl*);
    void (*destroy)(Togl*);
    void (*display)(Togl*);
    void (*reshape)(Togl*);
    // Receives every registered sub-command; objv[0] is the widget path.
    int (*subcommand)(Togl*, Tcl_Interp*, int objc, Tcl_Obj* const objv[]);
};

// Initialises the Togl package in interp; returns TCL_OK or TCL_ERROR.
int Init(Tcl_Interp* interp);
// Routes the four widget callbacks of every widget made after this call.
int RegisterCallbacks(Tcl_Interp* interp, const Callbacks& callbacks);
// Adds a sub-command word that program widgets answer.
void RegisterSubcommand(const char* word);
bool IsRegisteredSubcommand(const char* word);

// Thin wrappers over Togl's own calls.
bool MakeCurrent(Togl* togl);  // true when the context is current afterwards
void SwapBuffers(Togl* togl);
int Width(Togl* togl);
int Height(Togl* togl);
std::string Ident(Togl* togl);
std::string Path(Togl* togl);
Tcl_Interp* Interp(Togl* togl);
void* GetClientData(Togl* togl);
void SetClientData(Togl* togl, void* data);
void PostRedisplay(Togl* togl);
// True when the widget is mapped on the display.
bool IsMapped(Togl* togl);
// True when the widget's visual has quad-buffer stereo.
bool HasStereo(Togl* togl);

}  // namespace ToglAdapter

#endif
