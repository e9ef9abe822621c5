// ToglWindow: the program side of one Togl widget.  It binds to the widget the
// script creates, receives its callbacks and sub-commands, and owns the
// window's own event mediator, and is the Tcl host of what it draws.
#ifndef KV_SHELL_TOGLWINDOW_H
#define KV_SHELL_TOGLWINDOW_H

#include <string>
#include <vector>
#include <tcl.h>
#include "core/InputMediator.h"
#include "core/TclHost.h"

struct Togl;
class DrawBaseline;

class ToglWindow : public Interactor, public TclHost {
public:
    ToglWindow();
    ~ToglWindow() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    // First call: creates the interpreter and enters Tk's main routine (never
    // returns).  Later calls refresh Interp from the window's widget.
    virtual void Run(int argc, char** argv);
    virtual void PrepareForPick(void* arg) { (void)arg; }
    // Run by the application initialisation on the pending window.
    virtual void Init(Tcl_Interp* interp) { (void)interp; }
    // Deletes the window object when its widget goes away.
    virtual void DestroyWidget();
    // Takes the widget's size and sets the viewport.
    virtual void Reshape();
    // Full redraw.
    virtual void Display() = 0;
    // The widget sub-commands; words[0] is the widget path, words[1] the word.
    virtual int HandleCommand(int argc, Tcl_Obj* const* objv);
    // Class name used in the "does not support this option" message.
    virtual const char* ClassName() const { return "ToglWindow"; }
    // What an overlay drawn over any window (the software cursor) may ask of
    // it: the state it starts from (null: none declared) and whether the
    // display gives quad-buffer stereo (a mono visual has no right buffer).
    virtual const DrawBaseline* OverlayBaseline() const { return nullptr; }
    virtual bool QuadBufferStereo() { return false; }

    Togl* GetTogl() const { return togl; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    InputMediator& Mediator() { return mediator; }
    // TclHost: the widget's path and identifier ("" before the widget
    // exists) and the widget's own interpreter.
    std::string WidgetPath() const override;
    std::string WidgetIdent() const override;
    Tcl_Interp* HostInterp() const override;
    // The window an event came from, or null.
    static ToglWindow* Of(const InteractionEvent* event);

    // Binds the widget and runs the second pass.
    void AttachTogl(Togl* widget);

    static int UpdateLinkedVar(const char* name);

    // Makes the widget's context current and records whether that worked.
    static void MakeCurrent(Togl* widget);
    // False off the Tk thread or in another process; else MakeCurrent's answer.
    static bool MakeCurrentIfOwnProcess(ToglWindow* window);
    static bool IsOwnProcess();
    static bool LastMakeCurrentOk();
    // Moves the pointer through Tk ("event generate ... -warp 1").
    void WarpPointer(int x, int y);

    static bool IsTkThread();

    // The application-initialisation procedure handed to Tk's main routine.
    static int AppInit(Tcl_Interp* interp);
    // Widget callbacks and the one entry of every program sub-command.
    static void OnToglCreate(Togl* widget);
    static void OnToglDestroy(Togl* widget);
    static void OnToglDisplay(Togl* widget);
    static void OnToglReshape(Togl* widget);
    static int DispatchSubcommand(Togl* widget, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

    static ToglWindow* PendingWindow;
    static int MainProcessId;

    // Program variables linked by the application initialisation.
    static int StereoFlag;    // stereoflag: 1 quad-buffer stereo, -1 mono
    static int SsStereoFlag;  // ssstereoflag: 1 side-by-side stereo
    static int OneEyedFlag;   // oneEyedFlag: 1 draws the software cursor
    static char* IorFilename; // iorFilename (Tcl-allocated while linked)
    // Background colour of every window, set by the bgcolor sub-command.
    static float BackgroundColour[3];

    ToglWindow(const ToglWindow&) = delete;
    ToglWindow& operator=(const ToglWindow&) = delete;

protected:
    InputMediator mediator;
    int width = 400;
    int height = 300;
    Togl* togl = nullptr;
};

// The string linked as iorFilename ("" when unset).
std::string GetIorFilename();

#endif
