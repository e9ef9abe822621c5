// FrameGovernor: what the scene does with the time of a frame.  At each
// frame tick it measures the frame, and after an interactive pass it adapts
// the interactivity factor (coarser drawing for slow frames, finer for fast
// ones) and pads a short frame with a sleep; it gives tools and playback the
// interval of their next idle call.  The clock is an interface so the
// governor can be driven by a test clock.
#ifndef KV_SCENE_FRAMEGOVERNOR_H
#define KV_SCENE_FRAMEGOVERNOR_H

// The last frame time in ms (0 at start).
extern int FrameMilliseconds;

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

class FrameGovernor {
public:
    // Frames shorter than this are padded with a sleep.
    static constexpr int PaddedFrameMs = 30;

    // Sets the clock the governor measures with (tests pass their own; null
    // restores the program's clock).
    void SetClock(FrameClock* c) { clock = c; }

    // The interactivity factor the interactive pass draws with (1.0 at
    // start), and setting it (tests).
    float Factor() const { return factor; }
    void SetFactor(float f) { factor = f; }
    // Keeps the factor within [0.001, 1] and returns it.
    float ClampedFactor();

    // Waits for the frame's drawing and ticks the clock: FrameMilliseconds
    // := the frame's time.
    void MeasureFrame();
    // After an interactive pass: adapts the factor to FrameMilliseconds and
    // pads a short frame with a sleep, after which FrameMilliseconds :=
    // PaddedFrameMs.
    void PaceFrame();

    // The delay of the next idle call of tools and playback: 40 ms while the
    // recorder is busy, else NextIdleInterval of the last frame time, which
    // becomes the previous interval.
    static int IdleInterval();
    // Sets the previous interval back to 30 (tests).
    static void ResetIdleInterval();

    // Adjusts the interactivity factor f for a frame of ms milliseconds and
    // returns the milliseconds to sleep (0 when the frame needs no padding).
    static int AdjustInteractivity(int ms, float& f);
    // The idle interval for a last frame time of ms and the previous answer:
    // ms clamped to [30, 250], then kept within [0.75, 1.3] x previous.
    static int NextIdleInterval(int ms, int previous);

private:
    FrameClock& Clock() { return clock ? *clock : DefaultFrameClock(); }

    FrameClock* clock = nullptr;
    float factor = 1.0f;
};

#endif
