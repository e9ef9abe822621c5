// The program entry: builds the scene, the naming groups, the main window,
// the kv command and the script event bridge, and hands control to Tk.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pose/AddressGroups.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "shell/DecodersAfterMapping.h"
#include "shell/HackInteractor.h"
#include "core/HeapRetention.h"
#include "core/Joystick.h"
#include "shell/KvCommand.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "shell/MainWindow.h"
#include "shell/ObjectTypes.h"
#include "shell/SubWindow.h"
#include "shell/WindowAnchor.h"
#include "helpers/DecoderClient.h"

// A sub-window of window (null: the main window) whose view follows object;
// answers its identifier.
static std::string OpenFollowingSubWindow(TclHost* host, Object* object) {
    Window3D* window = host ? dynamic_cast<Window3D*>(host) : MainWindow::Instance;
    if (!window) return "";
    SubWindow* sub = new SubWindow(window, false);
    window->AddSubWindow(sub);
    new PosableStateLock(object, object->GetPosableState(), sub->GetViewState(), 0x2001500);
    return sub->Name();
}

// Closes a following sub-window once the events under way are done: its
// object may be going inside that very window's idle call.
static void CloseFollowingSubWindow(const std::string& ident) {
    if (TclHost::Interp && !Tcl_InterpDeleted(TclHost::Interp))
        EvalTclWords({"after", "idle", "subwindowDestroy", ident});
}

// Files that GDAL, libtiff and libjpeg read are decoded by kv-decode beside
// this program, under the limits the environment may change; never here,
// where a hostile file could reach everything the viewer can.
static void UseDecoderProcess() {
    const std::string decoder = HelperProcess::FindExecutable("kv-decode");
    if (decoder.empty()) {
        std::fprintf(stderr, "kv-decode is not beside this program: GDAL, TIFF and JPEG files are read only in it, "
                             "and are refused\n");
        DecoderClient::Instance().Require("the decoder kv-decode is not beside this program");
        return;
    }
    DecoderClient::Instance().Use(decoder, HelperLimits::FromEnvironment());
}

int main(int argc, char** argv) {
    ToglWindow::MainProcessId = getpid();
    HeapRetention::Apply();
    RegisterObjectTypes();
    UseDecoderProcess();

    Scene3D scene;
    // Root groups in their fixed order: Posable (Object, Window), PROJECTION,
    // Conversion, Animator, Coupling.
    LinkAddressGroups();
    // Every view manager, the main window's first, builds its anchor.
    WindowAnchor::Install();
    MainWindow::Instance = new MainWindow();
    // Opening the joystick prints what it found; it then polls on every idle tick.
    WindowEventMediator().Add(&JoystickMediator(), -1);
    // The decoders wait ahead only once the window is up.
    DecodersAfterMapping decoders;
    WindowEventMediator().Add(&decoders, -1);
    KvCommand kv;
    kv.SetScene(&scene);
    HackInteractor bridge;
    UserEventMediator().Add(&bridge, -1);
    FollowWindowQueue::OpenFollowingSubWindow = &OpenFollowingSubWindow;
    FollowWindowQueue::CloseFollowingSubWindow = &CloseFollowingSubWindow;
    MainWindow::Instance->SetScene(&scene);
    MainWindow::Instance->Run(argc, argv);
    return 0;
}
