// Routes the recorder words of the widget sub-commands to the session recorder.
#include "shell/WidgetRecorderHooks.h"

#include <cstring>

#include "core/Recorder.h"
#include "shell/ToglWindow.h"

// Compares objv[1] with three of the recorder words and passes the unchanged arguments to the
// matching handler; anything else goes to the bookmark handler, so callers must filter the word
// first, as ToglWindow::HandleCommand does.
int WidgetRecorderCommand(ToglWindow* window, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    const char* word = Tcl_GetString(objv[1]);
    if (!std::strcmp(word, "recorder")) return RecorderWidgetCommand(window, interp, objc, objv);
    if (!std::strcmp(word, "recordCommand")) return RecordCommandWidgetCommand(window, interp, objc, objv);
    if (!std::strcmp(word, "recordTimestamp")) return RecordTimestampWidgetCommand(window, interp, objc, objv);
    return RecordBookmarkWidgetCommand(window, interp, objc, objv);
}
