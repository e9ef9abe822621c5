// Telling the script where a view stands; see ViewChangeReport.h.
#include "shell/ViewChangeReport.h"

#include "core/TclHost.h"
#include "core/TclWords.h"
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "scene/SceneFrame.h"

void ViewChangeReport::Tell(const std::string& ident, Scene3D& scene, PosableStateBase& view, PoseMask mask) {
    const double* origin = scene.GetOrigin();
    if (mask & PosePosition) {
        const float* p = view.GetPosition(PoseCurrentPosition);
        // In the frame's own terms: zone, hemisphere, the zone's northing,
        // latitude and longitude.
        EvalTclWords({"setWorkspaceLocation", ident,
                      SceneFrame::PositionText(scene.GetProjection(), p[0] + origin[0], p[1] + origin[1],
                                               p[2] + origin[2])});
    }
    const float* angles = view.GetAngles(PoseCurrentOrientation);
    if (mask & PoseHeading) {
        double heading = angles[1];
        if (heading < 0) heading += 360.0;
        EvalTclWords({"setWorkspaceHeading", ident, FormatNumbers("%.2f", heading)});
    }
    if (mask & PosePitch) EvalTclWords({"setWorkspacePitch", ident, FormatNumbers("%.2f", angles[0])});
}
