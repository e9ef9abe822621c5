// Frame-governor arithmetic; see FrameGovernor.h.
#include "scene/FrameGovernor.h"

#include <algorithm>

namespace FrameGovernor {

// Fast frames make drawing finer, slow ones coarser; 30 to 40 ms is the
// band in which the factor rests.  The constants are single precision except
// the two comparisons with 0.1 and 0.93, as the governor was tuned.
int AdjustInteractivity(int ms, float& f) {
    if (ms <= 10) f = f * 0.99f;
    if (ms <= 20) f = f - 0.001f;
    if (ms <= PaddedFrameMs) return PaddedFrameMs - ms;
    if (ms <= 40) return 0;
    if (f <= 0.1) f = 0.1f;
    if (ms >= 50 && f <= 0.93)
        f = static_cast<float>(ms) * f * 0.025f;
    else
        f = f + 0.001f;
    return 0;
}

int NextIdleInterval(int ms, int previous) {
    int v = std::clamp(ms, 30, 250);
    double low = 0.75 * previous;
    double high = 1.3 * previous;
    if (v < low) v = static_cast<int>(low);
    if (v > high) v = static_cast<int>(high);
    return v;
}

}  // namespace FrameGovernor
