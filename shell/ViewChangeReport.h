// ViewChangeReport: tells the user-interface script where a window's view
// stands after it moved, in the words of its workspace fields: the position
// in the scene's frame (zone, hemisphere, northing, latitude and longitude),
// the heading (0 to 360) and the pitch, in degrees with two decimals.
#ifndef KV_SHELL_VIEWCHANGEREPORT_H
#define KV_SHELL_VIEWCHANGEREPORT_H

#include <string>

#include "pose/PoseInfo.h"

class PosableStateBase;
class Scene3D;

class ViewChangeReport {
public:
    // Evaluates setWorkspaceLocation, setWorkspaceHeading and
    // setWorkspacePitch for the window ident, each when mask names its part
    // of view's current pose; the position is taken from the scene's origin.
    static void Tell(const std::string& ident, Scene3D& scene, PosableStateBase& view, PoseMask mask);
};

#endif
