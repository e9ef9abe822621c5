// ToglWindow: binding to the widget, the widget callbacks, the one entry of
// every widget sub-command, and the Tcl helpers every subsystem uses.
#include "shell/ToglWindow.h"

#include <GL/gl.h>
#include <tk.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include "core/LongWork.h"
#include "core/Recorder.h"
#include "shell/ToglAdapter.h"
#include "shell/WidgetWords.h"

ToglWindow* ToglWindow::PendingWindow = nullptr;
int ToglWindow::MainProcessId = 0;

namespace {
bool lastMakeCurrentOk = false;
bool firstRun = true;
Tcl_ThreadId tkThread = nullptr;
}  // namespace

ToglWindow::ToglWindow() : Interactor(1), mediator(1) {
    PendingWindow = this;
    mediator.Add(this, -1);
}

ToglWindow::~ToglWindow() {
    if (PendingWindow == this) PendingWindow = nullptr;
    if (togl) ToglAdapter::SetClientData(togl, nullptr);
}

std::string ToglWindow::WidgetPath() const { return ToglAdapter::Path(togl); }

// Before the first interpreter: Tcl takes its system encoding from the
// locale here, and scripts, channels and file names follow it.  Without it
// every name is read and written as Latin-1, so a UTF-8 file name typed or
// piped in never opens and a saved scene writes it as single bytes.  The
// plain C locale names no character set at all (Tcl would guess Latin-1):
// file names are UTF-8 there, as everywhere else on this system.
static void TakeSystemEncoding(const char* program) {
    const std::string kept = setlocale(LC_CTYPE, nullptr);
    Tcl_FindExecutable(program);
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && !std::strcmp(codeset, "ANSI_X3.4-1968")) Tcl_SetSystemEncoding(nullptr, "utf-8");
    // The rest of the program keeps the character classes it had.
    setlocale(LC_CTYPE, kept.c_str());
}

void ToglWindow::Run(int argc, char** argv) {
    if (firstRun) {
        firstRun = false;
        tkThread = Tcl_GetCurrentThread();
        TakeSystemEncoding(argc > 0 ? argv[0] : nullptr);
        Interp = Tcl_CreateInterp();
        Tk_MainEx(argc, argv, &ToglWindow::AppInit, Interp);
        return;  // not reached: Tk's main routine ends the process
    }
    if (togl) Interp = ToglAdapter::Interp(togl);
}

void ToglWindow::DestroyWidget() { delete this; }

void ToglWindow::Reshape() {
    MakeCurrent(togl);
    width = ToglAdapter::Width(togl);
    height = ToglAdapter::Height(togl);
    glViewport(0, 0, width, height);
}

void ToglWindow::AttachTogl(Togl* widget) {
    MakeCurrent(widget);
    togl = widget;
    ToglAdapter::SetClientData(widget, this);
    width = ToglAdapter::Width(widget);
    height = ToglAdapter::Height(widget);
    Run(0, nullptr);
}

int ToglWindow::HandleEvent(uint32_t code, InteractionEvent* event) {
    if ((code & EV_APPLICATION) || !(code & EV_KEYPRESS)) return 0;
    if (event && event->datum1 == 's') {
        StereoFlag = -StereoFlag;
        Display();
    }
    return 1;
}

// ---- widget callbacks ----

void ToglWindow::OnToglCreate(Togl* widget) {
    ToglWindow* window = PendingWindow;
    if (!window) return;
    PendingWindow = nullptr;
    window->AttachTogl(widget);
}

void ToglWindow::OnToglDestroy(Togl* widget) {
    ToglWindow* window = static_cast<ToglWindow*>(ToglAdapter::GetClientData(widget));
    if (!window) return;
    ToglAdapter::SetClientData(widget, nullptr);
    window->togl = nullptr;
    window->DestroyWidget();
}

void ToglWindow::OnToglDisplay(Togl* widget) {
    if (ToglWindow* window = static_cast<ToglWindow*>(ToglAdapter::GetClientData(widget)))
        window->Display();
}

void ToglWindow::OnToglReshape(Togl* widget) {
    if (ToglWindow* window = static_cast<ToglWindow*>(ToglAdapter::GetClientData(widget)))
        window->Reshape();
}

// While long work services events: the idle tick (which redraws and runs
// remote jobs) and forwarded input do nothing, and every other word is
// refused with the busy message.  Answers TCL_OK or TCL_ERROR.
static int RefuseWhileBusy(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    const char* word = objc > 1 ? Tcl_GetString(objv[1]) : "";
    const WidgetWordRow* row = FindWidgetWord(word);
    if (row && row->goesOnWhileBusy) return TCL_OK;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(LongWork::BusyMessage().c_str(), -1));
    return TCL_ERROR;
}

int ToglWindow::DispatchSubcommand(Togl* widget, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    ToglWindow* window = widget ? static_cast<ToglWindow*>(ToglAdapter::GetClientData(widget)) : nullptr;
    if (!window) {
        std::string msg = std::string("Togl: ") + Tcl_GetString(objv[0]) +
                          " is a widget without a program window;\n"
                          "it does not answer the program's sub-command " +
                          (objc > 1 ? Tcl_GetString(objv[1]) : "") + ".";
        Tcl_SetObjResult(interp, Tcl_NewStringObj(msg.c_str(), -1));
        return TCL_ERROR;
    }
    if (LongWork::Active()) return RefuseWhileBusy(interp, objc, objv);
    // The recorder sees every sub-command before it runs.
    Recorder::FilterWidgetCommand(objc, objv);
    return window->HandleCommand(objc, objv);
}

// ---- Tcl host ----

std::string ToglWindow::WidgetIdent() const { return togl ? ToglAdapter::Ident(togl) : ""; }

Tcl_Interp* ToglWindow::HostInterp() const { return togl ? ToglAdapter::Interp(togl) : Interp; }

ToglWindow* ToglWindow::Of(const InteractionEvent* event) {
    return event ? dynamic_cast<ToglWindow*>(event->source) : nullptr;
}

int ToglWindow::UpdateLinkedVar(const char* name) {
    if (Interp) Tcl_UpdateLinkedVar(Interp, name);
    return 0;
}

void ToglWindow::MakeCurrent(Togl* widget) {
    lastMakeCurrentOk = ToglAdapter::MakeCurrent(widget);
    ToglWindow* window = widget ? static_cast<ToglWindow*>(ToglAdapter::GetClientData(widget)) : nullptr;
    if (window && lastMakeCurrentOk) glViewport(0, 0, window->width, window->height);
}

bool ToglWindow::IsOwnProcess() { return getpid() == MainProcessId; }

bool ToglWindow::IsTkThread() { return tkThread && Tcl_GetCurrentThread() == tkThread; }

bool ToglWindow::MakeCurrentIfOwnProcess(ToglWindow* window) {
    if (!window || !IsOwnProcess()) return false;
    // A context in use on the Tk thread cannot be made current on another:
    // asking X would fail with an error that ends the process.
    if (!IsTkThread() || !window->togl) return false;
    MakeCurrent(window->togl);
    return lastMakeCurrentOk;
}

bool ToglWindow::LastMakeCurrentOk() { return lastMakeCurrentOk; }

void ToglWindow::WarpPointer(int x, int y) {
    std::string ident = ToglAdapter::Ident(togl);
    std::string path;
    if (const char* p = Tcl_GetVar2(Interp, "toglPath", ident.c_str(), TCL_GLOBAL_ONLY)) path = p;
    if (path.empty()) path = WidgetPath();
    EvalTclWords({"event", "generate", path, "<Motion>", "-warp", "1", "-x", std::to_string(x), "-y",
                  std::to_string(y)});
}

std::string GetIorFilename() { return ToglWindow::IorFilename ? ToglWindow::IorFilename : ""; }

int ToglWindow::StereoFlag = -1;
int ToglWindow::SsStereoFlag = -1;
int ToglWindow::OneEyedFlag = 0;
char* ToglWindow::IorFilename = nullptr;
