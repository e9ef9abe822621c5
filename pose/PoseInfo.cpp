// Arithmetic on pose records, used by animators to blend and step poses.
#include "pose/PoseInfo.h"

#include <cmath>

namespace {
const PoseMask coordinatePairs[3] = {PoseX, PoseY, PoseZ};
const PoseMask anglePairs[3] = {PosePitch, PoseHeading, PoseRoll};
}  // namespace

// Returns the neutral orientation of a kind.
Orientation Orientation::Neutral(uint16_t kind) {
    Orientation o;
    o.kind = kind;
    o.scalar = kind == OrientationFour ? 1.0f : 0.0f;
    return o;
}

// a += b on the selected components; kinds must agree for the orientation.
void PoseInfo::Add(PoseInfo& a, const PoseInfo& b, PoseMask mask) {
    for (int i = 0; i < 3; ++i)
        if (mask & coordinatePairs[i]) a.position[i] += b.position[i];
    if ((mask & PoseOrientation) && a.orientation.kind == b.orientation.kind) {
        for (int i = 0; i < 3; ++i)
            if (a.orientation.kind != OrientationEuler || (mask & anglePairs[i]))
                a.orientation.vector[i] += b.orientation.vector[i];
        a.orientation.scalar += b.orientation.scalar;
    }
    if (mask & PoseScale) a.scale *= b.scale;
}

// a -= b on the selected components; the scale is divided.
void PoseInfo::Subtract(PoseInfo& a, const PoseInfo& b, PoseMask mask) {
    for (int i = 0; i < 3; ++i)
        if (mask & coordinatePairs[i]) a.position[i] -= b.position[i];
    if ((mask & PoseOrientation) && a.orientation.kind == b.orientation.kind) {
        for (int i = 0; i < 3; ++i)
            if (a.orientation.kind != OrientationEuler || (mask & anglePairs[i]))
                a.orientation.vector[i] -= b.orientation.vector[i];
        a.orientation.scalar -= b.orientation.scalar;
    }
    if (mask & PoseScale) a.scale /= b.scale;
}

// Multiplies the selected components of a by f.
void PoseInfo::Multiply(PoseInfo& a, float f, PoseMask mask) {
    for (int i = 0; i < 3; ++i)
        if (mask & coordinatePairs[i]) a.position[i] *= f;
    if (mask & PoseOrientation) {
        for (int i = 0; i < 3; ++i)
            if (a.orientation.kind != OrientationEuler || (mask & anglePairs[i]))
                a.orientation.vector[i] *= f;
        a.orientation.scalar *= f;
    }
    if (mask & PoseScale) a.scale *= f;
}

// Turns a to look along d: heading from north, pitch from the horizontal.
void PoseInfo::SetDirection(PoseInfo& a, const float d[3]) {
    const double pi = 3.1415927f;
    a.orientation.kind = OrientationEuler;
    a.orientation.vector[1] = float(std::atan2(d[0], d[1]) * 180.0 / pi);
    a.orientation.vector[0] =
        float(-std::atan2(d[2], std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1])) * 180.0 / pi);
    a.orientation.vector[2] = 0.0f;
}
