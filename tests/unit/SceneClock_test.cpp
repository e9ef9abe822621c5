// The scene clock: running from the start, offset and tick.
#include <gtest/gtest.h>

#include "core/Stopwatch.h"
#include "pose/SceneClock.h"

namespace {

TEST(SceneClock, StartsRunning)
{
    SceneClock clock;
    EXPECT_EQ(clock.GetState(), Stopwatch::Running);
    EXPECT_EQ(clock.GetRate(), 1.0);
    clock.SetOffset(100.0);
    clock.Tick();
    EXPECT_GE(clock.GetInterval(), 0.0);
    EXPECT_GE(clock.GetTime(), 100.0);
    EXPECT_EQ(&SceneClock::Instance(), &SceneClock::Instance());
}

}  // namespace
