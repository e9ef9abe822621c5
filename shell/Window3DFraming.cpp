// Framing a window's view on the scene or one object (for the Frame key,
// the window's "frame" sub-command and the view of a file opened by
// itself), and where an object lies outside the view.
#include <string>

#include "scene/Object.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/FramedView.h"
#include "shell/OutsideView.h"
#include "shell/Window3D.h"

// Carries poses between the window's view state and the plain structures that FramedView and
// OutsideView compute with. FrameView writes: it fetches the bounds, has a pose worked out for the
// present window size and height exaggeration, stores it and requests a redraw. WhereOutsideView
// reads the current pose back the same way and changes nothing. Both give up early without a
// scene, a view state or bounds.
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
    // Copies the current pose just stored, so it must follow setPoseInfo; before it, the old view
    // would become home.
    if (asHome) GetViewState()->setPoseInfoFromTo(PoseCurrent | PoseAllComponents, PoseHome | PoseAllComponents);
    RequestRedraw();
    return true;
}

std::string Window3D::WhereOutsideView(Object* object) {
    double bounds[6];
    if (!object || !scene || !GetViewState() || !scene->FramingBounds(object, bounds)) return "";
    const PoseInfo view = GetViewState()->getPoseInfo(PoseCurrent | PoseAllComponents);
    // FramedPose receives pitch and heading here and no third angle, so a view with one could not
    // be tested correctly.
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
