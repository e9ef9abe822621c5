// The reporting steps of a resampling; see ResampleProgress.h.
#include "geodata/ResampleProgress.h"

ResampleProgress::ResampleProgress(int totalRows, Clock::time_point start, std::chrono::milliseconds interval)
    : totalRows(totalRows), last(start), interval(interval) {}

int ResampleProgress::Step(int rowsDone, Clock::time_point now) {
    // The first interval runs from start, so even finished rows give -1 until it has passed.
    if (now - last < interval) return -1;
    last = now;
    // Also keeps a total of zero out of the division below.
    if (totalRows <= 0 || rowsDone >= totalRows) return 100;
    if (rowsDone <= 0) return 0;
    // Cut, not rounded: 999 of 1000 rows give 99. Multiplying as double avoids integer overflow.
    return int(100.0 * rowsDone / totalRows);
}

std::string ResampleProgress::Line(int percent) { return "Resampled " + std::to_string(percent) + "%"; }

std::string ResampleProgress::StartLine(int columns, int rows, unsigned threads) {
    return "Resampling " + std::to_string(columns) + " x " + std::to_string(rows) + " nodes on " +
           std::to_string(threads) + " threads ...";
}
