// Progressive steps within a tick's budget; see ProgressiveTick.h.
#include "core/ProgressiveTick.h"

#include <chrono>

bool ProgressiveTick::Run(const std::function<bool()>& step, double budget) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (step()) return true;
        if (std::chrono::duration<double>(Clock::now() - start).count() >= budget) return false;
    }
}
