// ResampleProgress: when a resampling reports how far it has got, and the
// words it reports.  A pure step: the caller hands in the rows done and the
// time, so the reporting can be tried without threads or a clock.
#ifndef KV_GEODATA_RESAMPLEPROGRESS_H
#define KV_GEODATA_RESAMPLEPROGRESS_H

#include <chrono>
#include <string>

class ResampleProgress {
public:
    using Clock = std::chrono::steady_clock;
    // A resampling of totalRows rows that began at start; reports come at
    // most once an interval.
    ResampleProgress(int totalRows, Clock::time_point start,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(500));

    // The percentage to report when rowsDone rows are finished at now, or -1
    // when the last report is less than an interval old.  A report restarts
    // the interval.
    int Step(int rowsDone, Clock::time_point now);
    // "Resampled <percent>%".
    static std::string Line(int percent);
    // "Resampling <columns> x <rows> nodes on <threads> threads ...".
    static std::string StartLine(int columns, int rows, unsigned threads);

private:
    int totalRows;
    Clock::time_point last;
    std::chrono::milliseconds interval;
};

#endif
