// The 3-D window: drawing passes, notices, keys and window sub-commands.
#include "shell/Window3D.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstring>

#include "shell/ToglAdapter.h"
#include "shell/WindowMediator.h"

int Window3D::ViewMovesWithWindow = 0;

namespace {
bool windowCommandsRegistered = false;
const char* const windowCommands[] = {"overview", "restoreSubwindows", "limitScale", "createSubwindow",
                                      "lockTo", "inParent", "setHeightExaggeration", "plotPoint",
                                      "getHeightExaggeration", "useHeightExaggeration",
                                      "distanceToFarPlane", "getEyepoint"};
}  // namespace

Window3D::Window3D(Window3D* p) : parent(p) {}

Window3D::~Window3D() {
    if (WindowMediator::Instance) WindowMediator::Instance->RemoveWindow(this);
}

Window3D* Window3D::FromToglWindow(ToglWindow* window) { return dynamic_cast<Window3D*>(window); }

void Window3D::Run(int argc, char** argv) {
    ToglWindow::Run(argc, argv);
    if (!windowCommandsRegistered) {
        windowCommandsRegistered = true;
        for (const char* word : windowCommands) ToglAdapter::RegisterSubcommand(word);
        LinkVar("viewMovesWithWindow", &ViewMovesWithWindow, TCL_LINK_INT);
        EvalTcl("addOption {Subwindow Perspective Tracking} checkbutton {} viewMovesWithWindow");
    }
    if (WindowMediator::Instance) WindowMediator::Instance->AddWindow(this);
    MakeCurrent(togl);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
}

bool Window3D::StereoAvailable() {
    if (stereoKnown < 0) stereoKnown = ToglAdapter::HasStereo(togl) ? 1 : 0;
    return stereoKnown == 1;
}

void Window3D::Reshape() { ToglWindow::Reshape(); }

void Window3D::Display() {
    if (!togl) return;
    MakeCurrent(togl);
    glDrawBuffer(GL_BACK);
    glClearColor(BackgroundColour[0], BackgroundColour[1], BackgroundColour[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    progressiveDone = false;
    dirty = false;
    frameState = 1;
    ToglAdapter::SwapBuffers(togl);
}

void Window3D::IdleDisplay() {
    if (progressiveDone && !dirty) return;
    if (dirty) {
        Display();
        return;
    }
    if (frameState == 1) {
        frameState = -2;
        return;
    }
    progressiveDone = true;
}

int Window3D::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) {
        if (code == EventCode::SceneChanged()) {
            Display();
        } else if (code == EventCode::PosableChanged() || code == EventCode::SubWindowChanged()) {
            dirty = true;
        } else if (code == EventCode::ObjectAdded()) {
            progressiveDone = false;
        }
        return ToglWindow::HandleEvent(code, event);
    }
    if (code == IdleTick) {
        IdleDisplay();
        return 0;
    }
    return ToglWindow::HandleEvent(code, event);
}

int Window3D::HandleCommand(int objc, Tcl_Obj* const* objv) { return ToglWindow::HandleCommand(objc, objv); }
