// Triangle normals for the data objects; see FaceNormal.h.
#include "geodata/FaceNormal.h"

#include <cmath>

#include "core/Vec3.h"

// Crosses the two edges leaving p0 in double precision, then divides by the length.
bool FaceNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3], float zScale) {
    const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], double(p1[2] - p0[2]) * zScale};
    const double b[3] = {p2[0] - p0[0], p2[1] - p0[1], double(p2[2] - p0[2]) * zScale};
    double n[3];
    // With p1 north and p2 east of p0 this order points up: (1,0,0) x (0,1,0) = (0,0,1).
    vec3::Cross(b, a, n);
    const double length = vec3::Length(n);
    // Negated so that a NaN length fails too.
    if (!(length > 0.0) || !std::isfinite(length)) {
        normal[0] = normal[1] = 0.0f;
        normal[2] = 1.0f;
        return false;
    }
    for (int i = 0; i < 3; ++i) normal[i] = static_cast<float>(n[i] / length);
    return true;
}
