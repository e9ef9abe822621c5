// FramedView: the view pose that shows a box whole, seen from the south and
// from above at an angle that shows its relief.  Pure arithmetic on the
// view manager's camera model (no GL): the box is the scene's or one
// object's extent in scene coordinates, heights exaggerated as the view
// draws them; the pose is the view state's centre of interest, pitch,
// heading (0: north up) and scale.
#ifndef KV_SHELL_FRAMEDVIEW_H
#define KV_SHELL_FRAMEDVIEW_H

#include "shell/ViewManager.h"

struct FramedPose {
    double position[3] = {0, 0, 0};
    double pitch = 0;    // degrees down from level
    double heading = 0;  // degrees; 0 looks north
    double scale = 1;    // screen units per world unit
};

class FramedView {
public:
    // The camera of one window: the view manager's fixed model, the
    // widget's size and the height exaggeration.
    struct Camera {
        int width = 800;
        int height = 600;
        double exaggeration = 1.0;
        double screenHalfSize = ViewManager::DefaultScreenHalfSize;
        double eyeDistance = ViewManager::DefaultEyeDistance;
        double focusDepth = ViewManager::DefaultFocusDepth;
    };
    // Looking down 40 degrees shows the relief of a wide grid without
    // foreshortening it away; the box fills 90 % of the window's narrower
    // direction, leaving a rim of background round it.
    static constexpr double kPitch = 40.0;
    static constexpr double kFill = 0.9;

    // The pose that shows bounds (local-bounds order: y max, y min, x max,
    // x min, z max, z min) whole and centred.  A box of no size is framed
    // as a 100-unit cube round its point.
    static FramedPose Frame(const double bounds[6], const Camera& camera, double pitch = kPitch);
    // The largest scale at which the box is whole in the window (within the
    // fill) with the centre of interest held at centre, seen at pitch
    // (heading 0): a view whose position is tied elsewhere, an overview
    // over its parent's centre, still shows all of the box.
    static double ScaleToShow(const double bounds[6], const Camera& camera, const double centre[3], double pitch);
    // Where the scene point lands in the window with pose: x right and y up,
    // -1 to 1 across the window, and its distance from the eye when asked.
    // False when it lies in front of the screen plane (clipped).
    static bool ScreenPoint(const double point[3], const FramedPose& pose, const Camera& camera, double out[2],
                            double* distance = nullptr);
    // The nearest a framed box comes to the eye, as a multiple of the eye's
    // distance to the screen plane: a deep box seen closer would cross it.
    static constexpr double kNearest = 1.02;

private:
    // The box's eight corners, lo/hi ordered and a box of no size grown to
    // a 100-unit cube; answers the exaggeration used (1 for none sound).
    static double Corners(const double bounds[6], const Camera& camera, double corners[8][3], double lo[3],
                          double hi[3]);
    // The largest scale at which every corner is inside the fill with the
    // centre of interest at pose.position.
    static double FitScale(const double corners[8][3], const FramedPose& pose, const Camera& camera);
    static void HalfSizes(const Camera& camera, double& halfW, double& halfH);
};

#endif
