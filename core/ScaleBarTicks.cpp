// Scale-bar ticks and labels; see ScaleBarTicks.h.
#include "core/ScaleBarTicks.h"

#include <cmath>

namespace {
// Index = 5 - power of ten in metres.
const char* const labels[8] = {"100km", "10 km", "1 km", "100 m", "10 m", "1 m", ".1 m", ".01 m"};
constexpr int coarsestPower = 5;
constexpr int finestPower = -2;
constexpr double minimumStep = 3.0;
constexpr double labelStep = 30.0;
}  // namespace

const char* ScaleBarLabel(int power) {
    if (power > coarsestPower || power < finestPower) return nullptr;
    return labels[coarsestPower - power];
}

std::vector<ScaleBarTick> ScaleBarTicks(double scale, double length) {
    std::vector<ScaleBarTick> ticks;
    // A scale or length that is not a positive finite number draws nothing
    // (and a NaN must not run the walk below forever).
    if (!(scale > 0.0) || !std::isfinite(scale) || !(length > 0.0) || !std::isfinite(length)) return ticks;
    for (int power = coarsestPower; power >= finestPower; --power) {
        const double step = scale * std::pow(10.0, power);
        if (step < minimumStep) break;
        if (step > length) continue;
        // k counts 1 ... 10 and starts again: the tenth tick of a decade
        // is the first-order tick of the next coarser one.
        int k = 0;
        for (long n = 1; n * step <= length; ++n) {
            k = k == 10 ? 1 : k + 1;
            double half = 0.4 * step;
            if (k == 10) {
                if (power != coarsestPower) continue;
                half = 3.0 * step;
            } else if (k == 5) {
                half = 2.0 * step;
            }
            const char* label = (n == 1 && step >= labelStep) ? ScaleBarLabel(power) : nullptr;
            ticks.push_back({power, n * step, half, label});
        }
    }
    return ticks;
}

ScaleBarLabelPlace ScaleBarLabelOffset(bool vertical, bool positiveSide, double textWidth) {
    constexpr double gap = 3.0, halfHeight = 4.0;
    if (vertical) return {gap, -halfHeight};
    return {positiveSide ? gap : -gap - textWidth, gap};
}
