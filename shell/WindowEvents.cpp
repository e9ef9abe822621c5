// The 3-D window's events: notices, idle ticks, keys and the menu button.
#include "shell/WindowEvents.h"

#include <cstdio>
#include <string>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "pose/PoseState.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "shell/ToglAdapter.h"
#include "shell/ToglWindow.h"
#include "shell/ViewChangeReport.h"
#include "shell/ViewManager.h"
#include "shell/WindowCamera.h"
#include "shell/WindowFrames.h"
#include "shell/WindowNotices.h"
#include "shell/Zb_Widgets.h"

// Sorts one event by tests whose order matters: application notices go first to Notice, so their
// codes are not tested as idle ticks, keys or buttons. An idle tick runs the window's own drawing.
// A key that Key does not know falls on to the later tests. What is left goes to
// ToglWindow::HandleEvent, named with its class so that ToglWindow's own version runs even where
// the widget's class overrides it.
int WindowEvents::Handle(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) return Notice(code, event);
    if (code == IdleTick) {
        window.idle();
        return 0;
    }
    if ((code & EV_KEYPRESS) && event) {
        const int taken = Key(code, event);
        if (taken >= 0) return taken;
    }
    if ((code & EV_PRESS) && (code & EV_BUTTON3)) {
        // With an object selected its menu is posted even when event is null; the window's own
        // menu needs an event for its position. The press counts as taken either way.
        if (Object::SelectedObject)
            Object::SelectedObject->PostMenu(event);
        else if (event)
            window.postMenu(event->x, event->y);
        return 1;
    }
    return window.widget.ToglWindow::HandleEvent(code, event);
}

int WindowEvents::Notice(uint32_t code, InteractionEvent* event) {
    // A new object leaves the present frame standing and only reopens the refinement, while a
    // changed scene is drawn anew at once. The other notices mark the window for the next idle
    // tick.
    if (code == EventCode::ObjectAdded()) {
        window.frames.RefineAgain();
    } else if (code == EventCode::SceneChanged()) {
        window.frames.Full();
    } else if (code == EventCode::PosableChanged() || code == EventCode::SubWindowChanged()) {
        window.frames.RequestRedraw();
    } else if (code == EventCode::ViewChanged()) {
        window.frames.RequestRedraw();
        ReportViewChange(event ? static_cast<PoseMask>(event->datum2) : 0);
        return 1;
    }
    return window.widget.ToglWindow::HandleEvent(code, event);
}

int WindowEvents::Key(uint32_t code, InteractionEvent* event) {
    Scene3D* scene = window.scene;
    switch (event->datum1) {
    case 'f':
        if (scene) scene->FuseGutms(nullptr);
        return 1;
    case 'F':
        window.frame();
        return 1;
    case 'h':
        // Home: the view returns to its home pose, the indicator follows.
        if (window.widgets)
            window.widgets->HomeView();
        else
            window.camera.State()->setPoseInfoFromTo(PoseHome | PoseAllComponents, PoseCurrent | PoseAllComponents);
        window.frames.RequestRedraw();
        return 1;
    case 'm': {
        double point[3];
        if (window.pointUnderPointer(event, point)) {
            // The measure goes out twice: 0.01234 prints as 0.012340 on stdout and as 0.0123 m in
            // the status line.
            const double measure = window.camera.View()->DepthMeasure(point);
            std::printf("%f\n", measure);
            WindowNotices::Status(WindowNotices::PixelSizeText(measure));
        } else {
            WindowNotices::Status("Pixel size: nothing under the pointer");
        }
        std::fflush(stdout);
        return 1;
    }
    case 's':
        // Toggled as every window does; the status line says what it
        // became, and why a stereo asked for is not drawn.
        window.widget.ToglWindow::HandleEvent(code, event);
        WindowNotices::Status(WindowNotices::StereoText(ToglWindow::StereoFlag == 1, window.frames.StereoAvailable(),
                                                        ToglWindow::SsStereoFlag == 1));
        return 1;
    case 'w':
        if (scene) scene->Widgets().Toggle();
        window.frames.RequestRedraw();
        // RequestRedraw marks this window alone; the posted notice reaches Notice, where
        // SceneChanged means a full frame.
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
        return 1;
    default:
        return -1;
    }
}

void WindowEvents::ReportViewChange(PoseMask mask) {
    std::string ident = ToglAdapter::Ident(window.widget.GetTogl());
    if (!window.scene || ident.empty()) return;
    ViewChangeReport::Tell(ident, *window.scene, *window.camera.State(), mask);
    // The early return above skips this too, so the focus is dropped only for a window with a
    // scene and a name.
    if (mask & PoseScale) window.camera.View()->InvalidateFocus();
}
