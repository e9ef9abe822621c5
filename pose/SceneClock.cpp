// The frame clock.
#include "pose/SceneClock.h"

// Times frames: construction resets and starts the stopwatch, then each Tick derives the interval
// and, while running, the scaled time.
SceneClock::SceneClock()
{
    Reset();
    Start();
}

SceneClock& SceneClock::Instance()
{
    static SceneClock clock;
    return clock;
}

void SceneClock::Tick()
{
    if (state == Running) {
        interval = Lap(true);
        // With 10 seconds elapsed, rate 2 and offset 5, time becomes 25.
        time = Difference(lapMark, startMark) * rate + offset;
    } else {
        double v = Lap(true);
        interval = v - previousLap;
        previousLap = v;
    }
}
