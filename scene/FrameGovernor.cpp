// The frame governor: the frame tick's measure and padding, the factor's
// arithmetic and the idle interval; see FrameGovernor.h.
#include "scene/FrameGovernor.h"

#include <GL/gl.h>
#include <tcl.h>

#include <algorithm>

#include "core/RecorderQuery.h"
#include "pose/SceneClock.h"

int FrameMilliseconds = 0;

namespace {
int previousIdleInterval = 30;

// The running program's frame clock.
class ProgramFrameClock : public FrameClock {
public:
    void Finish() override { glFinish(); }
    double Tick() override {
        SceneClock::Instance().Tick();
        return SceneClock::Instance().GetInterval();
    }
    void Lap() override { SceneClock::Instance().Lap(true); }
    void Sleep(int ms) override { Tcl_Sleep(ms); }
};
}  // namespace

FrameClock& DefaultFrameClock() {
    static ProgramFrameClock clock;
    return clock;
}

float FrameGovernor::ClampedFactor() {
    if (factor > 1.0f) factor = 1.0f;
    if (factor < 0.001f) factor = 0.001f;
    return factor;
}

void FrameGovernor::MeasureFrame() {
    FrameClock& c = Clock();
    c.Finish();
    FrameMilliseconds = static_cast<int>(c.Tick() * 1000.0);
}

void FrameGovernor::PaceFrame() {
    int sleep = AdjustInteractivity(FrameMilliseconds, factor);
    if (sleep > 0) {
        FrameClock& c = Clock();
        c.Sleep(sleep);
        c.Lap();
        FrameMilliseconds = PaddedFrameMs;
    }
}

int FrameGovernor::IdleInterval() {
    if (RecorderQuery::Active()) return 40;
    previousIdleInterval = NextIdleInterval(FrameMilliseconds, previousIdleInterval);
    return previousIdleInterval;
}

void FrameGovernor::ResetIdleInterval() { previousIdleInterval = 30; }

// Fast frames make drawing finer, slow ones coarser; 30 to 40 ms is the
// band in which the factor rests.  The constants are single precision except
// the two comparisons with 0.1 and 0.93, as the governor was tuned.
int FrameGovernor::AdjustInteractivity(int ms, float& f) {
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

int FrameGovernor::NextIdleInterval(int ms, int previous) {
    int v = std::clamp(ms, 30, 250);
    double low = 0.75 * previous;
    double high = 1.3 * previous;
    if (v < low) v = static_cast<int>(low);
    if (v > high) v = static_cast<int>(high);
    return v;
}
