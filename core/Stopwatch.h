// Stopwatch: elapsed and lap times in seconds, with pause and resume.
// Times come from a monotonic clock, so a change of the system time cannot
// make a frame last a negative or enormous time.
#ifndef KV_CORE_STOPWATCH_H
#define KV_CORE_STOPWATCH_H

class Stopwatch {
public:
    enum State { Idle = 0, Running = 1, Stopped = 2 };

    Stopwatch() = default;

    // State idle.
    void Reset() { state = Idle; }
    // Start and lap marks := now; running.
    void Start();
    // Idle: -1.0.  Running: lap mark := now, answers lap - start.  Stopped:
    // stop time - start.
    double Elapsed();
    // Idle: -1.0.  Stopped: Elapsed().  Running: now - lap mark; with reset
    // the lap mark becomes now.
    double Lap(bool reset);
    // Elapsed(), then stopped.
    double Stop();
    // Idle: Start.  Stopped: running again, the pause left out of the
    // elapsed time.  Running: nothing.
    void Resume();

    int GetState() const { return state; }

protected:
    struct Mark {
        long long seconds = 0;
        long long milliseconds = 0;
    };
    static Mark Now();
    // a - b in seconds.
    static double Difference(const Mark& a, const Mark& b);

    Mark startMark;
    Mark lapMark;
    int state = Idle;
};

#endif
