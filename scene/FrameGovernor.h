// The frame governor's arithmetic: how the interactivity factor follows the
// frame time, how short frames are padded, and the idle interval that tools
// and playback wait between idle calls.  The clock is an interface so the
// governor can be driven by a test clock.
#ifndef KV_SCENE_FRAMEGOVERNOR_H
#define KV_SCENE_FRAMEGOVERNOR_H

// What the frame tick needs of a clock.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Waits for the drawing of the frame to finish (glFinish).
    virtual void Finish() = 0;
    // Ticks the frame clock; returns the seconds since the previous tick.
    virtual double Tick() = 0;
    // Restarts the lap so the next interval excludes a padding sleep.
    virtual void Lap() = 0;
    // Sleeps for ms milliseconds.
    virtual void Sleep(int ms) = 0;
};

// The clock of a running program: SceneClock, Tcl_Sleep and glFinish.
FrameClock& DefaultFrameClock();

namespace FrameGovernor {

// Frames shorter than this are padded with a sleep.
constexpr int PaddedFrameMs = 30;

// Adjusts the interactivity factor f for a frame of ms milliseconds and
// returns the milliseconds to sleep (0 when the frame needs no padding).
int AdjustInteractivity(int ms, float& f);

// The idle interval for a last frame time of ms and the previous answer:
// ms clamped to [30, 250], then kept within [0.75, 1.3] x previous.
int NextIdleInterval(int ms, int previous);

}  // namespace FrameGovernor

#endif
