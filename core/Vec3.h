// Vec3: the few operations on three-component vectors (arrays of float or
// double) that the drawing code builds frames and normals with.  Each works
// in the vectors' own type, so float geometry stays float.
#ifndef KV_CORE_VEC3_H
#define KV_CORE_VEC3_H

#include <cmath>

namespace vec3 {

// out := a x b; out may be a or b.
template <typename T>
inline void Cross(const T a[3], const T b[3], T out[3]) {
    const T r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// The Euclidean length of v.
template <typename T>
inline T Length(const T v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The Euclidean distance between a and b, worked in double whatever their
// type (positions far from the origin lose little in the difference).
template <typename A, typename B>
inline double Distance(const A a[3], const B b[3]) {
    const double d[3] = {double(a[0]) - double(b[0]), double(a[1]) - double(b[1]), double(a[2]) - double(b[2])};
    return Length(d);
}

// Divides v by its length when that is at least least; answers whether it
// did.  A shorter vector (or one whose length is not a number) stays as it
// is: it has no direction worth keeping.
template <typename T>
inline bool NormaliseIfLong(T v[3], T least) {
    const T length = Length(v);
    if (!(length >= least)) return false;
    for (int c = 0; c < 3; ++c) v[c] /= length;
    return true;
}

}  // namespace vec3

#endif
