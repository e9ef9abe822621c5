// SceneClock: the scene's frame clock.  The scene calls Tick on every frame
// and reads GetInterval (the last frame's length in seconds).
#ifndef KV_POSE_SCENECLOCK_H
#define KV_POSE_SCENECLOCK_H

#include "core/Stopwatch.h"

class SceneClock : public Stopwatch {
public:
    // Reset, then Start; time, offset, interval 0; rate 1.
    SceneClock();

    // The one clock of the scene.
    static SceneClock& Instance();

    // Running: interval := seconds since the previous tick, time := elapsed
    // × rate + offset.  Otherwise interval := the change of Lap since the
    // previous tick.
    void Tick();

    double GetTime() const { return time; }
    double GetInterval() const { return interval; }
    double GetRate() const { return rate; }
    double GetOffset() const { return offset; }
    void SetRate(double r) { rate = r; }
    void SetOffset(double o) { offset = o; }

private:
    double time = 0.0;
    double rate = 1.0;
    double offset = 0.0;
    double interval = 0.0;
    double previousLap = 0.0;
};

#endif
