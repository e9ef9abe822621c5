// The standard UTM zoning; see UtmFrame.h.
#include "core/UtmFrame.h"

#include <cmath>
#include <cstdlib>

namespace {
// In metres, matching the +units=m that Definition writes; NorthingShift applies it with either
// sign.
const double SouthFalseNorthing = 10000000.0;
}

int UtmFrame::StandardZone(double longitude) {
    if (!std::isfinite(longitude)) return 0;
    // Wraps whole turns first, so 190 becomes -170 and lands in zone 2.
    double lon = std::remainder(longitude, 360.0);  // -180 .. 180
    int zone = static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1;
    if (zone < 1) zone = 1;
    // Exactly 180 computes as floor(360 / 6) + 1 = 61, so it is held to 60.
    if (zone > 60) zone = 60;
    return zone;
}

std::string UtmFrame::Definition(int zone) {
    if (zone == 0 || std::abs(zone) > 60) return "";
    return "+proj=utm +zone=" + std::to_string(std::abs(zone)) + (zone < 0 ? " +south" : "") +
           " +datum=WGS84 +units=m +no_defs";
}

std::string UtmFrame::Name(int zone) {
    return "UTM zone " + std::to_string(std::abs(zone)) + (zone < 0 ? " (south)" : "");
}

double UtmFrame::NorthingShift(int from, int to) {
    // From -33 to 33 gives -10,000,000; two southern zones cancel to 0.
    return (from < 0 ? -SouthFalseNorthing : 0.0) + (to < 0 ? SouthFalseNorthing : 0.0);
}
