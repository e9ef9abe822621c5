// A 3-D window's camera and light: making them, naming them, and the view
// geometry read from the camera.
#include "shell/WindowCamera.h"

#include "pose/DottedAddress.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "shell/ViewManager.h"
#include "shell/ZEB_Light.h"

WindowCamera::~WindowCamera() {
    delete light;
    delete view;
}

void WindowCamera::Open(int* width, int* height, ViewHost* host, int* stereo, int* sideBySide) {
    view = new ViewManager(width, height, host, stereo, sideBySide);
    state = view->GetViewState();
}

bool WindowCamera::AddLight() {
    if (light) return false;
    light = new ZEB_Light(state);
    DottedAddress* node = state->GetAddress();
    if (node) {
        if (view->GetPerspectiveState() && view->GetPerspectiveState()->GetAddress())
            node->AddChild(view->GetPerspectiveState()->GetAddress());
        if (view->GetObjectLock() && view->GetObjectLock()->GetAddress())
            node->AddChild(view->GetObjectLock()->GetAddress());
        // A sub-window's coupling to its parent is named below its view
        // too, so "Window.sub0.lockToParent" finds it.
        if (view->GetParentLock() && view->GetParentLock()->GetAddress())
            node->AddChild(view->GetParentLock()->GetAddress());
    }
    return true;
}

void WindowCamera::RebindViewState() { state = view->GetViewState(); }

bool WindowCamera::Geometry(ViewGeometry& v) const {
    ViewManager* vm = view;
    if (!vm) return false;
    v.pixelSize = vm->GetPixelSize();
    v.ratioB = vm->GetGeometryRatioB();
    for (int i = 0; i < 8; ++i) {
        const double* c = vm->GetCornerRay(i);
        if (!c) return false;
        for (int k = 0; k < 3; ++k) v.corners[i][k] = c[k];
    }
    v.determinantA = vm->GetVolumeDeterminantA();
    v.determinantB = vm->GetVolumeDeterminantB();
    const double* pos = vm->GetViewPosition();
    for (int k = 0; k < 3; ++k) v.position[k] = pos ? pos[k] : 0.0;
    const double* eye = vm->GetEyePoint();
    if (eye) {
        for (int k = 0; k < 3; ++k) v.eye[k] = eye[k];
    } else {
        // Without a drawn centre the eye lies above the centre of interest.
        for (int k = 0; k < 3; ++k) v.eye[k] = v.position[k];
        v.eye[2] += v.ratioB;
    }
    PosableStateBase* viewState = vm->GetViewState();
    const float* angles = viewState ? viewState->GetAngles(PoseCurrentOrientation) : nullptr;
    v.pitch = angles ? angles[0] : 0.0;
    v.heading = angles ? angles[1] : 0.0;
    return true;
}
