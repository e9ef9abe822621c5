// PackedNormal: unit normals stored as three 16-bit integers, the form
// glNormal3sv and GL_SHORT normal arrays take (32767 reads 1.0).  Every
// normal the scene stores goes through these, so one rule covers what a
// broken normal becomes: converting NaN or an out-of-range value to an
// integer is undefined, so NaN reads 0 and anything beyond 1 in size is
// clamped.
#ifndef KV_CORE_PACKEDNORMAL_H
#define KV_CORE_PACKEDNORMAL_H

#include <cmath>
#include <cstdint>

// A component already multiplied by 32767 (in float or double), truncated
// toward zero; NaN gives 0, values beyond +-32767 give +-32767.
template <typename T>
inline int16_t PackScaled(T scaled) {
    if (!(scaled >= T(-32767))) scaled = std::isnan(scaled) ? T(0) : T(-32767);
    if (scaled > T(32767)) scaled = T(32767);
    return static_cast<int16_t>(scaled);
}

// One component of a unit vector times 32767, computed in its own type.
template <typename T>
inline int16_t PackUnit(T component) {
    return PackScaled(component * T(32767));
}

// The three components of a unit vector.
template <typename T>
inline void PackNormal(const T normal[3], int16_t out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = PackUnit(normal[c]);
}

// Straight up, (0, 0, 1): what a normal without a direction becomes.
inline void PackUp(int16_t out[3]) {
    out[0] = out[1] = 0;
    out[2] = 32767;
}

#endif
