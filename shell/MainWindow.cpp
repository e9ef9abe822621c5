// The main window: both start-up passes, the -f file and per-tick duties.
#include "shell/MainWindow.h"

#include "scene/ObjectTypeRegistry.h"
#include "shell/SessionRecorder.h"
#include "shell/WindowMediator.h"

MainWindow* MainWindow::Instance = nullptr;

namespace {
double korvelVersion = 3.4;
char korvelDescriptor[] = "  Internal release (Jul 10 2002 at 14:57:08)";
char* korvelDescriptorPtr = korvelDescriptor;
// Set once the process is ending, so that the window's destruction during
// exit does not run a second "exit" that would replace the exit code.
bool exiting = false;
void NoteExit(ClientData) { exiting = true; }
}  // namespace

MainWindow::MainWindow() : Window3D(nullptr) {
    if (!WindowMediator::Instance) WindowMediator::Instance = new WindowMediator();
    WindowEventMediator().Add(WindowMediator::Instance, -1);
}

MainWindow::~MainWindow() {
    if (Instance == this) Instance = nullptr;
    if (!exiting) EvalTcl("exit");
}

void MainWindow::ParseFileOption(int& argc, char**& argv) {
    if (argc < 2 || !argv || std::string(argv[1]) != "-f") return;
    pendingFile = argc > 2 ? argv[2] : nullptr;
    int removed = argc > 2 ? 2 : 1;
    for (int i = 1; i + removed <= argc; ++i) argv[i] = argv[i + removed];
    argc -= removed;
}

void MainWindow::Run(int argc, char** argv) {
    ParseFileOption(argc, argv);
    Window3D::Run(argc, argv);
    LinkVar("KorvelVersion", &korvelVersion, TCL_LINK_DOUBLE | TCL_LINK_READ_ONLY);
    LinkVar("KorvelDescriptor", &korvelDescriptorPtr, TCL_LINK_STRING | TCL_LINK_READ_ONLY);
    Recorder::Instance().LinkVariables(Interp);
    CreateObjectMenus();
}

void MainWindow::Init(Tcl_Interp*) { Tcl_CreateExitHandler(NoteExit, nullptr); }

void MainWindow::SetScene(Scene3D* s) { scene = s; }

void MainWindow::CreateObjectMenus() {
    // The class names and menu specifications are the registry's own
    // constants, so the text is composed as the script expects it.
    for (int i = 0; i < ObjectTypeRegistry::Count(); ++i) {
        const ObjectTypeRecord* record = ObjectTypeRegistry::At(i);
        EvalTcl(std::string("createObjectMenu ") + record->className + " " + record->menuSpec);
    }
}

int MainWindow::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code == IdleTick && pendingFile) {
        EvalTcl("wm attributes . -zoomed 1");
        pendingFile = nullptr;
    }
    return Window3D::HandleEvent(code, event);
}
