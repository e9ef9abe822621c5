// The main window: both start-up passes, the -f file and per-tick duties.
#include "shell/MainWindow.h"

#include <algorithm>

#include "core/LongWork.h"
#include "core/PickInteractor.h"
#include "core/Recorder.h"
#include "remote/CorbaLink.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "scene/ObjectTypeRegistry.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "textures/Clut.h"
#include "shell/ClutEditor.h"
#include "shell/DoubleClickInteractor.h"
#include "shell/SubWindow.h"
#include "shell/Tools.h"
#include "shell/WindowMediator.h"
#include "shell/WindowNotices.h"
#include "shell/ZEB_Cursor.h"
#include "shell/Zb_Widgets.h"
#include "shell/ZoomInteractor.h"

MainWindow* MainWindow::Instance = nullptr;

namespace {
double korvelVersion = 3.4;
char korvelDescriptor[] = "  Internal release (Jul 10 2002 at 14:57:08)";
char* korvelDescriptorPtr = korvelDescriptor;
// Set once the process is ending, so that the window's destruction during
// exit does not run a second "exit" that would replace the exit code.
bool exiting = false;
void NoteExit(ClientData) { exiting = true; }
// Whether two view poses are the same in every component: a load that
// changed the view has set it on purpose.
bool SamePose(const PoseInfo& a, const PoseInfo& b) {
    for (int i = 0; i < 3; ++i)
        if (a.position[i] != b.position[i] || a.orientation.vector[i] != b.orientation.vector[i]) return false;
    return a.scale == b.scale && a.orientation.kind == b.orientation.kind;
}
}  // namespace

MainWindow::MainWindow() : Window3D(nullptr), palette(&WindowEventMediator()) {
    if (!WindowMediator::Instance) WindowMediator::Instance = new WindowMediator();
    WindowEventMediator().Add(WindowMediator::Instance, -1);
    // Ahead of the windows: a tool's key is the tool's in every window.
    WindowEventMediator().Add(&palette, -1);
    // Added in this order, the double-click interactor is asked first.
    WindowEventMediator().FrontMediator()->Add(&PickInteractor::Instance(), -1);
    WindowEventMediator().FrontMediator()->Add(&DoubleClickInteractor::Instance(), -1);
    // The view's start is its home.
    camera.State()->setPoseInfoFromTo(PoseCurrent | PoseScale | PosePosition | PoseOrientation,
                                 PoseHome | PoseScale | PosePosition | PoseOrientation);
    camera.State()->SetAddress("main", true);
    if (camera.State()->GetAddress()) WindowGroup()->AddChild(camera.State()->GetAddress());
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
    if (scene) scene->CreateDefaultClut(Interp);
    if (!ClutEditor::Current) {
        Clut* first = scene ? dynamic_cast<Clut*>(scene->GetTextureAt(0)) : nullptr;
        ClutEditor* editor = new ClutEditor(Interp, first);
        editor->SetTextureManager(scene);
        editor->SetMainTogl(togl);
        // The editor's widget is made; drawing goes on in the main window.
        MakeCurrent(togl);
    }
    if (!link) {
        int noArgs = 0;
        link = new CorbaLink(noArgs, nullptr, GetIorFilename());
        // Not published unless the configuration asks: other programs then
        // create objects and stream soundings through the scene itself.
        const char* sceneIor = Tcl_GetVar(Interp, CorbaLink::SceneIorVariable, TCL_GLOBAL_ONLY);
        if (sceneIor && *sceneIor) link->PublishScene(scene, sceneIor);
    }
    ZoomInteractor::AddMenuOptions(this);
    Recorder::Instance().LinkVariables(Interp);
    // Linked before any sub-window exists, so a configuration or the script
    // can choose how sub-windows are placed.
    LinkVar("subwindowsBehavior", &SubWindow::Behavior, TCL_LINK_INT);
    LinkVar("subWindowCount", &SubWindow::Count, TCL_LINK_INT);
    Zb_Widgets::AddMenuOptions(this, scene);
    if (scene) scene->CreateTclVariables(Interp, this);
    if (!zoomWindowTool) {
        palette.SetWindow(this);
        rulerTool.reset(new RulerTool());
        zoomWindowTool.reset(new ZoomWindowTool());
        recordingTool.reset(new RecordingTool(Recorder::Instance()));
        playbackTool.reset(new PlaybackTool(Recorder::Instance()));
        palette.AddTool(rulerTool.get());
        palette.AddTool(zoomWindowTool.get());
        palette.AddTool(nullptr);
        palette.AddTool(recordingTool.get());
        palette.AddTool(playbackTool.get());
        PlaybackTool::InstallFactory(Recorder::Instance());
    }
    CreateObjectMenus();
}

void MainWindow::Init(Tcl_Interp*) {
    Tcl_CreateExitHandler(NoteExit, nullptr);
    // The software cursor sees every pointer event first.
    ZEB_Cursor::Instance().SetEnableFlag(&OneEyedFlag);
    WindowEventMediator().Add(&ZEB_Cursor::Instance(), -1);
}

void MainWindow::SetScene(Scene3D* s) {
    if (scene) WindowEventMediator().Remove(scene, -1);
    scene = s;
    if (scene) WindowEventMediator().Add(scene, -1);
    if (ClutEditor::Current) ClutEditor::Current->SetTextureManager(scene);
}

void MainWindow::CreateObjectMenus() {
    // The class names and menu texts are the registry's own
    // constants, so the text is composed as the script expects it.
    for (int i = 0; i < ObjectTypeRegistry::Count(); ++i) {
        const ObjectTypeRecord* record = ObjectTypeRegistry::At(i);
        EvalTcl(std::string("createObjectMenu ") + record->className + " " + record->menuSpec);
    }
}

void MainWindow::OpenFile(const char* file) {
    if (!scene) return;
    const bool wasEmpty = scene->IsEmpty();
    const PoseInfo before = camera.State()->getPoseInfo(PoseCurrent | PoseAllComponents);
    const unsigned setsBefore = camera.State()->CurrentSets();
    // Into an empty scene the file comes up framed; added to others it may
    // lie where the view does not reach, and the user is told where.
    WindowNotices::LoadAndReport(*scene, file, Interp, [this, wasEmpty](Object* object) {
        return wasEmpty ? std::string() : WhereOutsideView(object);
    });
    openedView = camera.State()->getPoseInfo(PoseCurrent | PoseAllComponents);
    // A file that set the view (a saved scene's view script) keeps it, also
    // when it is the view the window had already.
    framedOnOpen = wasEmpty && !scene->IsEmpty() && SamePose(before, openedView) && camera.State()->CurrentSets() == setsBefore;
    boxFramed = false;
    KeepOpenedViewFramed(true);
}

void MainWindow::KeepOpenedViewFramed(bool always) {
    if (!framedOnOpen || !scene || !camera.State()) return;
    if (!SamePose(openedView, camera.State()->getPoseInfo(PoseCurrent | PoseAllComponents))) {
        framedOnOpen = false;
        return;
    }
    double box[6];
    // Nothing to show yet: a stream whose data have not come.
    if (!scene->FramingBounds(nullptr, box)) return;
    if (!always && boxFramed && std::equal(box, box + 6, framedBox)) return;
    if (!FrameView(nullptr, true)) return;
    std::copy(box, box + 6, framedBox);
    boxFramed = true;
    openedView = camera.State()->getPoseInfo(PoseCurrent | PoseAllComponents);
}

void MainWindow::Reshape() {
    Window3D::Reshape();
    KeepOpenedViewFramed(true);
}

void MainWindow::ShowBeforeLoad() {
    // X11 refuses "wm state . zoom"; this is its equivalent.
    EvalTcl("wm attributes . -zoomed 1");
    // A long load must not find the window black: the view and the
    // widgets are drawn once before it (nothing else runs meanwhile).
    EvalTcl("update idletasks");
    Display();
}

int MainWindow::HandleEvent(uint32_t code, InteractionEvent* event) {
    // A tick outside long work ends any load the user gave up.
    if (code == IdleTick && !LongWork::Active()) LongWork::Forgive();
    if (code == IdleTick && pendingFile && !LongWork::Active()) {
        const char* file = pendingFile;
        pendingFile = nullptr;
        ShowBeforeLoad();
        OpenFile(file);
    }
    // Another load joined the scene: the view is no longer the opening's.
    if (code == EventCode::ObjectAdded()) framedOnOpen = false;
    if (code == EventCode::PosableChanged() || code == EventCode::SceneChanged()) reframeDue = true;
    if (code == IdleTick && reframeDue) {
        reframeDue = false;
        KeepOpenedViewFramed(false);
    }
    if (code == EventCode::SceneCleared()) {
        framedOnOpen = false;
        if (widgets)
            widgets->HomeView();
        else
            camera.State()->setPoseInfoFromTo(PoseHome | PoseAllComponents, PoseCurrent | PoseAllComponents);
    }
    if (code == IdleTick && link) link->ExecutePending();
    // What readers reported outside any load (a picture read on a click).
    if (code == IdleTick) WindowNotices::TellUnclaimed();
    return Window3D::HandleEvent(code, event);
}
