// WindowCommands: the 3-D window's own widget sub-commands: the table that
// names them and the member that answers each (the widget's shared words
// go on to ToglWindow).
#ifndef KV_SHELL_WINDOWCOMMANDS_H
#define KV_SHELL_WINDOWCOMMANDS_H

#include <functional>
#include <string>
#include <tcl.h>

class Object;
class Scene3D;
class WindowCamera;
class WindowSubwindows;
class ZoomInteractor;

class WindowCommands {
public:
    // What the commands may read and call of their window.
    struct Window {
        WindowCamera& camera;            // the view and its pose state
        WindowSubwindows& subwindows;
        Scene3D* const& scene;           // null until the window has one
        ZoomInteractor* const& zoom;     // null until the window runs
        // Frames the view on the scene (only: that object); false when
        // there is nothing to frame.
        std::function<bool(Object* only)> frame;
    };
    explicit WindowCommands(Window window) : window(std::move(window)) {}

    // Tells the widget adapter every word of the table; once a process.
    static void Register();
    // Answers objv[1] when it is one of the window's words, into result
    // (TCL_OK or TCL_ERROR, the answer or message in the interpreter's
    // result); false, with nothing done, for any other word.
    bool Handle(int objc, Tcl_Obj* const* objv, int& result);

private:
    // The sub-commands; objv[0] is the widget path, objv[1] the word.
    int LockTo(int objc, Tcl_Obj* const* objv);
    int PlotPoint(int objc, Tcl_Obj* const* objv);
    int OverviewCommand(int objc, Tcl_Obj* const* objv);
    int RestoreSubwindowsCommand(int objc, Tcl_Obj* const* objv);
    int LimitScaleCommand(int objc, Tcl_Obj* const* objv);
    int CreateSubwindowCommand(int objc, Tcl_Obj* const* objv);
    int InParentCommand(int objc, Tcl_Obj* const* objv);
    int SetHeightExaggerationCommand(int objc, Tcl_Obj* const* objv);
    int GetHeightExaggerationCommand(int objc, Tcl_Obj* const* objv);
    int UseHeightExaggerationCommand(int objc, Tcl_Obj* const* objv);
    int DistanceToFarPlaneCommand(int objc, Tcl_Obj* const* objv);
    int GetEyepointCommand(int objc, Tcl_Obj* const* objv);
    // wheel <steps>: the mouse wheel, a zoom step per click (in when positive).
    int WheelCommand(int objc, Tcl_Obj* const* objv);
    // frame [id | selected]: the whole scene, the object with that id, or
    // the object whose menu was posted last.
    int FrameCommand(int objc, Tcl_Obj* const* objv);

    struct Command {
        const char* word;
        int (WindowCommands::*member)(int objc, Tcl_Obj* const* objv);
    };
    static const Command Table[];

    Window window;
};

#endif
