// Work shared over the cores: every index once, in chunks of at least the
// grain.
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

// Calls ParallelFor::Run for eighteen pairs of count and grain, and has the callback count its
// calls, mark the indices it was given and note chunks shorter than the grain. Those records are
// checked once Run has returned.
TEST(ParallelFor, EveryIndexOnceInChunksOfAtLeastTheGrain) {
    for (size_t count : {0, 1, 5, 64, 1000, 100003}) {
        for (size_t grain : {1, 7, 4096}) {
            std::vector<int> seen(count, 0);
            std::vector<size_t> shortest(1, count);
            std::atomic<size_t> chunks{0}, small{0};
            ParallelFor::Run(count, grain, [&](size_t begin, size_t end) {
                ASSERT_LT(begin, end);
                ++chunks;
                // Only the chunk that ends at count may be short: 1000 is 142 times 7 plus 6.
                if (end - begin < grain && end != count) ++small;
                for (size_t i = begin; i < end; ++i) ++seen[i];
            });
            EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; })) << count << " " << grain;
            EXPECT_EQ(0u, small.load()) << count << " " << grain;
            // A count of 0 is left out, since no chunk could satisfy begin < end.
            if (count > 0 && count <= grain) {
                EXPECT_EQ(1u, chunks.load()) << count << " " << grain;
            }
        }
    }
}
