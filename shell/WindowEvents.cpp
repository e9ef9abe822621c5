// The 3-D window's events: notices, idle ticks, keys and the menu button.
#include "shell/WindowEvents.h"

#include <cstdio>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "pose/PoseState.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "shell/ViewManager.h"
#include "shell/Window3D.h"
#include "shell/WindowNotices.h"
#include "shell/Zb_Widgets.h"

int WindowEvents::Handle(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) return Notice(code, event);
    if (code == IdleTick) {
        window.IdleDisplay();
        return 0;
    }
    if ((code & EV_KEYPRESS) && event) {
        const int taken = Key(code, event);
        if (taken >= 0) return taken;
    }
    if ((code & EV_PRESS) && (code & EV_BUTTON3)) {
        if (Object::SelectedObject)
            Object::SelectedObject->PostMenu(event);
        else if (event)
            window.PostMenu(event->x, event->y);
        return 1;
    }
    return window.ToglWindow::HandleEvent(code, event);
}

int WindowEvents::Notice(uint32_t code, InteractionEvent* event) {
    if (code == EventCode::ObjectAdded()) {
        window.frames.RefineAgain();
    } else if (code == EventCode::SceneChanged()) {
        window.Display();
    } else if (code == EventCode::PosableChanged() || code == EventCode::SubWindowChanged()) {
        window.RequestRedraw();
    } else if (code == EventCode::ViewChanged()) {
        window.RequestRedraw();
        window.ReportViewChange(event ? static_cast<PoseMask>(event->datum2) : 0);
        return 1;
    }
    return window.ToglWindow::HandleEvent(code, event);
}

int WindowEvents::Key(uint32_t code, InteractionEvent* event) {
    Scene3D* scene = window.GetScene();
    switch (event->datum1) {
    case 'f':
        if (scene) scene->FuseGutms(nullptr);
        return 1;
    case 'F':
        window.FrameView(nullptr, false);
        return 1;
    case 'h':
        // Home: the view returns to its home pose, the indicator follows.
        if (window.widgets)
            window.widgets->HomeView();
        else
            window.GetViewState()->setPoseInfoFromTo(PoseHome | PoseAllComponents, PoseCurrent | PoseAllComponents);
        window.RequestRedraw();
        return 1;
    case 'm': {
        double point[3];
        if (window.PointUnderPointer(event, point, nullptr)) {
            const double measure = window.GetView()->DepthMeasure(point);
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
        window.ToglWindow::HandleEvent(code, event);
        WindowNotices::Status(WindowNotices::StereoText(ToglWindow::StereoFlag == 1, window.StereoAvailable(),
                                                        ToglWindow::SsStereoFlag == 1));
        return 1;
    case 'w':
        if (scene) scene->Widgets().Toggle();
        window.RequestRedraw();
        WindowEventMediator().PostEvent(EventCode::SceneChanged());
        return 1;
    default:
        return -1;
    }
}
