// Triangle normals for the data objects; see FaceNormal.h.
#include "geodata/FaceNormal.h"

#include <cmath>

bool FaceNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3], float zScale) {
    const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], double(p1[2] - p0[2]) * zScale};
    const double b[3] = {p2[0] - p0[0], p2[1] - p0[1], double(p2[2] - p0[2]) * zScale};
    const double n[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0) || !std::isfinite(length)) {
        normal[0] = normal[1] = 0.0f;
        normal[2] = 1.0f;
        return false;
    }
    for (int i = 0; i < 3; ++i) normal[i] = static_cast<float>(n[i] / length);
    return true;
}

void PackNormal(const float normal[3], int16_t out[3]) {
    for (int i = 0; i < 3; ++i) {
        float v = normal[i];
        if (!(v >= -1.0f)) v = std::isnan(v) ? 0.0f : -1.0f;
        if (v > 1.0f) v = 1.0f;
        out[i] = static_cast<int16_t>(v * 32767.0f);
    }
}
