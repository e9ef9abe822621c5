// Framing a window's view on the scene or one object: the Frame key, the
// window's "frame" sub-command and the view of a file opened by itself.
#include <climits>
#include <cstdlib>
#include <string>

#include "core/TclWords.h"
#include "core/NumberReaders.h"
#include "scene/Object.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/FramedView.h"
#include "shell/OutsideView.h"
#include "shell/Window3D.h"

bool Window3D::FrameView(Object* only, bool asHome) {
    double bounds[6];
    if (!scene || !GetViewState() || !scene->FramingBounds(only, bounds)) return false;
    FramedView::Camera camera;
    camera.width = width;
    camera.height = height;
    camera.exaggeration = ViewManager::GetHeightExaggeration();
    const FramedPose framed = FramedView::Frame(bounds, camera);
    PoseInfo pose;
    for (int a = 0; a < 3; ++a) pose.position[a] = static_cast<float>(framed.position[a]);
    pose.orientation.kind = OrientationEuler;
    pose.orientation.vector[0] = static_cast<float>(framed.pitch);
    pose.orientation.vector[1] = static_cast<float>(framed.heading);
    pose.orientation.vector[2] = 0.0f;
    pose.scale = static_cast<float>(framed.scale);
    GetViewState()->setPoseInfo(pose, PoseCurrent | PoseAllComponents);
    if (asHome) GetViewState()->setPoseInfoFromTo(PoseCurrent | PoseAllComponents, PoseHome | PoseAllComponents);
    RequestRedraw();
    return true;
}

std::string Window3D::WhereOutsideView(Object* object) {
    double bounds[6];
    if (!object || !scene || !GetViewState() || !scene->FramingBounds(object, bounds)) return "";
    const PoseInfo view = GetViewState()->getPoseInfo(PoseCurrent | PoseAllComponents);
    if (view.orientation.kind != OrientationEuler || view.orientation.vector[2] != 0.0f) return "";
    FramedPose pose;
    for (int a = 0; a < 3; ++a) pose.position[a] = view.position[a];
    pose.pitch = view.orientation.vector[0];
    pose.heading = view.orientation.vector[1];
    pose.scale = view.scale;
    FramedView::Camera camera;
    camera.width = width;
    camera.height = height;
    camera.exaggeration = ViewManager::GetHeightExaggeration();
    if (!OutsideView::Misses(bounds, pose, camera)) return "";
    return OutsideView::WhereText(bounds, pose.position);
}

// frame [id | selected]: the whole scene, the object with that id, or the
// object whose menu was posted last (the selection is then cleared, as the
// menu's other commands clear it).
int Window3D::FrameCommand(int objc, Tcl_Obj* const* objv) {
    Object* only = nullptr;
    const std::string which = objc > 2 ? TclWord(objc, objv, 2) : "";
    if (which == "selected") {
        only = Object::SelectedObject;
        Object::SelectedObject = nullptr;
        if (!only) return TCL_OK;
    } else if (!which.empty()) {
        int id = 0;
        only = scene && ReadWholeNumber(which.c_str(), 0, INT_MAX, id) ? scene->GetObject(id) : nullptr;
        if (!only) {
            SetTclResult(Interp, "Invalid object id: " + which);
            return TCL_ERROR;
        }
    }
    if (!FrameView(only, false)) {
        SetTclResult(Interp, "Nothing to frame");
        return TCL_ERROR;
    }
    return TCL_OK;
}
