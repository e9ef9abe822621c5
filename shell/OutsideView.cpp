// Where a box lies relative to a window's view.
#include "shell/OutsideView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OutsideView {

bool Misses(const double bounds[6], const FramedPose& pose, const FramedView::Camera& camera) {
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < 8; ++i) {
        const double corner[3] = {bounds[(i & 1) ? 2 : 3], bounds[(i & 2) ? 0 : 1], bounds[(i & 4) ? 4 : 5]};
        double at[2];
        if (!FramedView::ScreenPoint(corner, pose, camera, at)) return false;
        for (int a = 0; a < 2; ++a) {
            if (!std::isfinite(at[a])) return false;
            lo[a] = std::min(lo[a], at[a]);
            hi[a] = std::max(hi[a], at[a]);
        }
    }
    // With every corner behind the screen plane the box's picture lies in
    // the corners' hull, so a rectangle round them that misses the window
    // means the box does.
    return hi[0] < -1.0 || lo[0] > 1.0 || hi[1] < -1.0 || lo[1] > 1.0;
}

std::string Direction(double fromX, double fromY, double toX, double toY) {
    const double dx = toX - fromX, dy = toY - fromY;
    if (dx == 0.0 && dy == 0.0) return "";
    static const char* const names[8] = {"north",      "north-east", "east",       "south-east",
                                         "south",      "south-west", "west",       "north-west"};
    // Degrees clockwise from north, each name covering 45 degrees round it.
    double bearing = std::atan2(dx, dy) * 180.0 / M_PI;
    if (bearing < 0) bearing += 360.0;
    return names[static_cast<int>(std::floor((bearing + 22.5) / 45.0)) % 8];
}

std::string Distance(double metres) {
    char text[48];
    const double m = std::fabs(metres);
    if (m >= 9999.5)
        std::snprintf(text, sizeof text, "%.0f km", m / 1000.0);
    else if (m >= 999.5)
        std::snprintf(text, sizeof text, "%.1f km", m / 1000.0);
    else
        std::snprintf(text, sizeof text, "%.0f m", m);
    return text;
}

std::string WhereText(const double bounds[6], const double viewCentre[3]) {
    const double x = 0.5 * (bounds[2] + bounds[3]), y = 0.5 * (bounds[0] + bounds[1]);
    const std::string direction = Direction(viewCentre[0], viewCentre[1], x, y);
    const std::string distance = Distance(std::hypot(x - viewCentre[0], y - viewCentre[1]));
    return ": " + distance + (direction.empty() ? " below or above" : " " + direction) +
           " of the view, outside it; Frame (F) shows it";
}

}  // namespace OutsideView
