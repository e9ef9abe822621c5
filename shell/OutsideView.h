// OutsideView: whether a box lies wholly outside a window's view, and the
// words that tell a user where it lies instead (a file loaded far from what
// the window shows adds nothing visible, so "Loaded" alone says too little).
// Pure arithmetic on FramedView's camera model.
#ifndef KV_SHELL_OUTSIDEVIEW_H
#define KV_SHELL_OUTSIDEVIEW_H

#include <string>

#include "shell/FramedView.h"

namespace OutsideView {

// True when nothing of bounds (local-bounds order: y max, y min, x max,
// x min, z max, z min) can be inside the window seen with pose.  A box that
// reaches in front of the screen plane is never called outside (its
// projection is not known to miss), so the answer errs towards "inside".
bool Misses(const double bounds[6], const FramedPose& pose, const FramedView::Camera& camera);

// The compass direction (one of eight, "north", "north-east", ...) from
// one scene point to another, x east and y north; "" when they coincide.
std::string Direction(double fromX, double fromY, double toX, double toY);

// A distance in scene units (metres) as a person reads it: "812 km",
// "3.4 km", "640 m".
std::string Distance(double metres);

// ": <distance> <direction> of the view, outside it; Frame (F) shows it",
// measured from the view's centre of interest to the box's centre.
std::string WhereText(const double bounds[6], const double viewCentre[3]);

}  // namespace OutsideView

#endif
