// How a pick runs in one 3-D window (the pick itself is PickInteractor's).
#include "shell/WindowPicking.h"

#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"
#include "shell/WindowAnchor.h"
#include "shell/WindowCamera.h"
#include "shell/WindowFrames.h"
#include "shell/WindowSubwindows.h"

bool WindowPicking::MakeCurrent() {
    if (!window.widget.GetTogl()) return false;
    ToglWindow::MakeCurrent(window.widget.GetTogl());
    return ToglWindow::LastMakeCurrentOk();
}

bool WindowPicking::BeginTransform() {
    ViewManager* view = window.camera.View();
    if (!view) return false;
    view->BeginPickTransform(false);
    return true;
}

void WindowPicking::EndTransform() {
    ViewManager* view = window.camera.View();
    if (!view) return;
    view->EndPickTransform();
    // The matrices cached during the pick hold the pick region: the next
    // projection of a point takes them afresh.
    view->InvalidateGeometry();
}

const DrawContext& WindowPicking::Context() { return window.frames.PickContext(); }

void WindowPicking::LockViewTo(Pickable* picked) {
    if (Object* object = dynamic_cast<Object*>(picked))
        if (window.camera.View()) window.camera.View()->LockToObject(object, -1);
}

void WindowPicking::Prepare(intptr_t kind) {
    if (kind == 2) {
        // Only the anchors shown in this window take part in this pick.
        WindowAnchor::FlipPickParity();
        window.subwindows.MarkAnchorsForPick();
    }
    if (kind == 1 && window.scene) window.scene->ClearObjectInfo();
}
