// The 3-D window: its parts, its interactors and its sub-windows (its
// sub-commands are in Window3DCommands.cpp).
#include "shell/Window3D.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/TclWords.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "shell/ToglAdapter.h"
#include "shell/ViewNudger.h"
#include "shell/ZEB_Light.h"
#include "shell/WindowMediator.h"
#include "shell/LightDirector.h"
#include "shell/Zb_Widgets.h"
#include "shell/ZoomInteractor.h"

// Builds, connects and tears down a 3-D window, and forwards drawing, events, picks and commands
// to its parts. The constructor just opens the camera; Run makes the widgets, zoom interactor and
// nudger and links them into the input chains, so those pointers are null until then. The
// destructor takes things down in a fixed order, because the interactors still use the camera's
// view while they go. ViewMovesWithWindow is shared by all windows and linked to a script variable
// on the first Run.
int Window3D::ViewMovesWithWindow = 0;

namespace {

// Set by the first Run, so the commands, the linked variable and the menu option are registered
// once, however many windows open.
bool windowCommandsRegistered = false;

}  // namespace


Window3D::Window3D(Window3D* p) : parent(p) {
    camera.Open(&width, &height, this, &StereoFlag, &SsStereoFlag);
}

Window3D::~Window3D() {
    if (scene) scene->ReleaseHighRes(this);
    // Before the rest goes: the sub-windows leave the list as they go.
    subwindows.CloseAll();

    if (WindowMediator::Instance) WindowMediator::Instance->RemoveWindow(this);
    // Before the view manager: they end their continuous change on its view.
    delete zoom;
    delete nudger;
    delete widgets;
    // The camera, a member, deletes the light and the view manager after.
}

Window3D* Window3D::FromToglWindow(ToglWindow* window) { return dynamic_cast<Window3D*>(window); }

void Window3D::AddObject(Object* object) {
    if (scene) scene->AddObject(object, Interp);
}

void Window3D::MainWindowSize(int& w, int& h) {
    // Climbs to the window without a parent, so a sub-window nested two deep gets the outermost
    // size and not that of its direct parent.
    const Window3D* top = this;
    while (top->parent) top = top->parent;
    w = top->width;
    h = top->height;
}

void Window3D::RebindViewState() {
    camera.RebindViewState();
    // Comes after the camera has been rebound, so the widgets refresh against the new state. They
    // are null before Run.
    if (widgets) widgets->RefreshViewState();
}

// The kind travels as a pointer-sized word to fit PrepareForPick, which turns it back into an
// integer; the pointer is not an address.
void Window3D::PreparePick(int kind) { PrepareForPick(reinterpret_cast<void*>(static_cast<intptr_t>(kind))); }

void Window3D::DrawAnchor(Window3D* host) { camera.View()->DrawAnchorIn(host); }

void Window3D::DrawSubWindowAnchors() { subwindows.DrawAnchors(); }

void Window3D::MarkAnchorForPick() { camera.View()->MarkAnchorForPick(); }

void Window3D::PrepareForPick(void* kindWord) { picking.Prepare(reinterpret_cast<intptr_t>(kindWord)); }

void Window3D::Run(int argc, char** argv) {
    ToglWindow::Run(argc, argv);
    if (!windowCommandsRegistered) {
        windowCommandsRegistered = true;
        WindowCommands::Register();
        LinkVar("viewMovesWithWindow", &ViewMovesWithWindow, TCL_LINK_INT);
        EvalTcl("addOption {Subwindow Perspective Tracking} checkbutton {} viewMovesWithWindow");
    }
    if (camera.AddLight()) {
        MakeCurrent(togl);  // the widgets measure the viewport
        widgets = new (std::nothrow) Zb_Widgets({scene, baseline, mediator, [this]() { RequestRedraw(); }},
                                                camera.View(), new (std::nothrow) LightDirector(this, 400.0f, 400.0f, 0.0f),
                                                EV_BUTTON3, false);
        zoom = new (std::nothrow) ZoomInteractor(camera.View());
        nudger = new (std::nothrow) ViewNudger(camera.View());
        if (!widgets || !zoom || !nudger) {
            std::fprintf(stderr, "Out of memory for creating interactors!\n");
            std::exit(1);
        }
        // The window's own chain, head first: front ViewManager, Zb_Widgets;
        // chain the zoom interactor, the nudger, the window.
        mediator.Add(nudger, -1);
        // Position -1 inserts at the head, so the calls run in reverse of the wanted order: the
        // nudger goes in first and ends up behind the zoom interactor, and likewise the view
        // manager is added last to stand first.
        mediator.Add(zoom, -1);
        mediator.FrontMediator()->Add(widgets, -1);
        mediator.FrontMediator()->Add(camera.View(), -1);
    }
    if (WindowMediator::Instance) WindowMediator::Instance->AddWindow(this);

    MakeCurrent(togl);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    baseline.Apply();
    camera.Light()->Setup();
    glMatrixMode(GL_PROJECTION);
    camera.View()->SetupProjectionForCurrentBuffer(true);
}

void Window3D::Reshape() {
    ToglWindow::Reshape();
    camera.View()->InvalidateGeometry();
}

void Window3D::Display() { frames.Full(); }

void Window3D::IdleDisplay() { frames.Idle(); }

int Window3D::HandleCommand(int objc, Tcl_Obj* const* objv) {
    int result = TCL_OK;
    // The window's own commands get the first chance and set result when they take the word; what
    // they decline goes to the base class, which also reports unknown words.
    if (commands.Handle(objc, objv, result)) return result;
    return ToglWindow::HandleCommand(objc, objv);
}

int Window3D::HandleEvent(uint32_t code, InteractionEvent* event) { return events.Handle(code, event); }

void Window3D::PostMenu(int x, int y) {
    EvalTclWords({"postSubToglMenu", ToglAdapter::Ident(togl), std::to_string(x), std::to_string(y),
                  std::string("entryconfigure {Restore Subwindows} -state ") +
                      (HasHiddenSubWindows() ? "active" : "disabled")});
}

bool Window3D::PointUnderPointer(InteractionEvent* event, double point[3], double* depth) {
    if (!event) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The depth starts at -1 and is read back from p[2] after success, so the code relies on
        // Unproject to fill it in.
        double p[3] = {double(event->x), double(event->y), -1.0};
        if (camera.View()->Unproject(p, point)) {
            if (depth) *depth = p[2];
            return true;
        }
        // Just the first failure redraws, which gives the second attempt a fresh picture to read.
        // After a second failure the answer is false and depth is left untouched.
        if (attempt == 0) Display();
    }
    return false;
}
