// The growing box; see Extent.h.
#include "scene/Extent.h"

#include <cmath>

// Grows a box in x, y, z order and converts it to and from the y-first bounds order; the empty
// flag, not the zero corners, tells whether a point was added.
void Extent::Add(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (double v : p)
        if (!std::isfinite(v)) return;
    for (int a = 0; a < 3; ++a) {
        lo[a] = empty || p[a] < lo[a] ? p[a] : lo[a];
        hi[a] = empty || p[a] > hi[a] ? p[a] : hi[a];
    }
    empty = false;
}

void Extent::AddBounds(const double b[6]) {
    // The low corner, then the high one; a value that is not finite drops its whole corner.
    Add(b[3], b[1], b[5]);
    Add(b[2], b[0], b[4]);
}

bool Extent::ToBounds(double out[6]) const {
    if (empty) return false;
    const double b[6] = {hi[1], lo[1], hi[0], lo[0], hi[2], lo[2]};
    for (int i = 0; i < 6; ++i) out[i] = b[i];
    return true;
}

bool Extent::ToBoundsFrom(const double at[3], double out[6]) const {
    if (!ToBounds(out)) return false;
    for (int k = 0; k < 2; ++k) {
        out[k] -= at[1];
        out[2 + k] -= at[0];
        out[4 + k] -= at[2];
    }
    return true;
}
