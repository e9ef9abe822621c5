// When a resampling reports its progress, and in which words.
#include <gtest/gtest.h>

#include "geodata/ResampleProgress.h"

namespace {
using Clock = ResampleProgress::Clock;
using std::chrono::milliseconds;
}  // namespace

TEST(ResampleProgress, ReportsOnceAnIntervalWithTheShareOfRowsDone) {
    const Clock::time_point start{};
    ResampleProgress progress(800, start);
    struct Case {
        int ms, rows, expected;
    };
    const Case steps[] = {
        {0, 0, -1},      // nothing before the first interval
        {499, 100, -1},  //
        {500, 100, 12},  // 100 of 800 rows, rounded down
        {700, 200, -1},  // the report restarted the interval
        {1000, 200, 25},  //
        {1600, 200, 25},  // no rows finished: the same share again, so it still shows life
        {2200, 799, 99},  // never 100 before every row is done
        {2800, 800, 100},
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(progress.Step(c.rows, start + milliseconds(c.ms)), c.expected);
    }
}

TEST(ResampleProgress, AnEmptyOrOverrunOutputCountsAsDone) {
    const Clock::time_point start{};
    ResampleProgress empty(0, start, milliseconds(0));
    EXPECT_EQ(empty.Step(0, start), 100);
    ResampleProgress over(10, start, milliseconds(0));
    EXPECT_EQ(over.Step(16, start), 100);  // the last band overshoots the rows
    EXPECT_EQ(over.Step(-1, start), 0);
}

TEST(ResampleProgress, Lines) {
    EXPECT_EQ(ResampleProgress::Line(42), "Resampled 42%");
    EXPECT_EQ(ResampleProgress::StartLine(12634, 15792, 8), "Resampling 12634 x 15792 nodes on 8 threads ...");
}
