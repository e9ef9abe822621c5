// Stopwatch marks: whole seconds and milliseconds of a monotonic clock.
#include "core/Stopwatch.h"

#include <chrono>

// Two marks carry all the timing: the start, and a lap mark that doubles as the stop time Elapsed
// and Resume read once stopped.
Stopwatch::Mark Stopwatch::Now()
{
    using namespace std::chrono;
    long long ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    Mark mark;
    mark.seconds = ms / 1000;
    mark.milliseconds = ms % 1000;
    return mark;
}

double Stopwatch::Difference(const Mark& a, const Mark& b)
{
    return static_cast<double>(a.seconds - b.seconds) +
           static_cast<double>(a.milliseconds - b.milliseconds) * 0.001;
}

void Stopwatch::Start()
{
    startMark = Now();
    lapMark = startMark;
    state = Running;
}

double Stopwatch::Elapsed()
{
    if (state == Idle)
        return -1.0;
    // This moves the lap mark, so a following Lap counts from here.
    if (state == Running)
        lapMark = Now();
    return Difference(lapMark, startMark);
}

double Stopwatch::Lap(bool reset)
{
    if (state == Idle)
        return -1.0;
    if (state == Stopped)
        return Elapsed();
    Mark now = Now();
    double lap = Difference(now, lapMark);
    if (reset)
        lapMark = now;
    return lap;
}

double Stopwatch::Stop()
{
    // Must precede the state change: only while running does Elapsed record the stop time.
    double elapsed = Elapsed();
    state = Stopped;
    return elapsed;
}

void Stopwatch::Resume()
{
    if (state == Idle) {
        Start();
        return;
    }
    if (state == Running)
        return;
    Mark now = Now();
    long long pauseMs = (now.seconds - lapMark.seconds) * 1000 + (now.milliseconds - lapMark.milliseconds);
    // Stopped at 5 s 900 ms and resumed at 7 s 100 ms, the start moves by 1 s and 200 ms. Its
    // milliseconds may pass 999; Difference still adds up.
    startMark.seconds += pauseMs / 1000;
    startMark.milliseconds += pauseMs % 1000;
    lapMark = now;
    state = Running;
}
