// Triangle normals for the data objects; see FaceNormal.h.
#include "geodata/FaceNormal.h"

#include <cmath>

bool FaceNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3]) {
    const double a[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double b[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (!(length > 1e-12) || !std::isfinite(length)) {
        normal[0] = normal[1] = normal[2] = 0.0f;
        return false;
    }
    for (int k = 0; k < 3; ++k) normal[k] = static_cast<float>(c[k] / length);
    return true;
}

void PackNormal(const float normal[3], int16_t out[3]) {
    for (int k = 0; k < 3; ++k) {
        float v = normal[k];
        if (!std::isfinite(v)) v = 0.0f;
        if (v < -1.0f) v = -1.0f;
        if (v > 1.0f) v = 1.0f;
        out[k] = static_cast<int16_t>(v * 32767.0f);
    }
}
