// The stopwatch: what each state answers.
#include <gtest/gtest.h>

#include "core/Stopwatch.h"

namespace {

// Takes one watch through idle, running, stopped, resumed and reset, in that order; each check
// depends on the state the call before it left.
TEST(Stopwatch, StatesAnswer)
{
    Stopwatch watch;
    EXPECT_EQ(watch.Elapsed(), -1.0);
    EXPECT_EQ(watch.Lap(true), -1.0);
    watch.Start();
    EXPECT_GE(watch.Elapsed(), 0.0);
    EXPECT_GE(watch.Lap(false), 0.0);
    double stopped = watch.Stop();
    EXPECT_EQ(watch.GetState(), Stopwatch::Stopped);
    EXPECT_EQ(watch.Elapsed(), stopped);
    EXPECT_EQ(watch.Elapsed(), stopped);
    // The stopped time is frozen, so it is compared exactly, unlike readings while running.
    EXPECT_EQ(watch.Lap(true), stopped);
    watch.Resume();
    EXPECT_EQ(watch.GetState(), Stopwatch::Running);
    EXPECT_GE(watch.Elapsed(), stopped);
    watch.Reset();
    EXPECT_EQ(watch.Elapsed(), -1.0);
    watch.Resume();  // from idle it starts
    EXPECT_EQ(watch.GetState(), Stopwatch::Running);
}

}  // namespace
