// Progressive work in steps: until done or until the time budget is spent.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "GlTestContext.h"
#include "TestFiles.h"
#include "core/ParallelFor.h"
#include "core/ProgressiveTick.h"
#include "textures/AreaScale.h"
#include "textures/ImageMap.h"
#include "textures/Zb_Raster.h"

TEST(ProgressiveTick, StepsUntilDoneOrTheBudgetIsSpent) {
    int calls = 0;
    // Done on the third step: three steps, however large the budget.
    EXPECT_TRUE(ProgressiveTick::Run([&] { return ++calls == 3; }, 3600.0));
    EXPECT_EQ(3, calls);
    // No budget: one step, not done.
    calls = 0;
    EXPECT_FALSE(ProgressiveTick::Run([&] { return ++calls == 3; }, 0.0));
    EXPECT_EQ(1, calls);
}
