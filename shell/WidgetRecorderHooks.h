// The recorder words of the widget sub-commands: recorder, recordCommand,
// recordTimestamp, recordBookmark.  objv[1] is the word.
#ifndef KV_SHELL_WIDGETRECORDERHOOKS_H
#define KV_SHELL_WIDGETRECORDERHOOKS_H

#include <tcl.h>

class ToglWindow;

int WidgetRecorderCommand(ToglWindow* window, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

#endif
