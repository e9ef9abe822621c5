// Ruler posts: the label and name of a click, a file without a click's offset,
// the tick half-widths and the interactive ticks a view gets.
#include <gtest/gtest.h>

#include "scene/RulerPost.h"
#include "TestFiles.h"

TEST(RulerPost, AClickGivesItsGeoRefLabelAndName) {
    const double origin[3] = {1000, 2000, 0};
    testing::internal::CaptureStdout();
    RulerPost post(origin, 100, 200, -30);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(" ( 1100.00,  2200.00,   -30.00)", post.Label());
    EXPECT_EQ("Position  ( 1100.00,  2200.00,   -30.00)\n", out);
    EXPECT_STREQ("ruler  ( 1100_00,  2200_00,   -30_00)", post.GetName());
    double g[3];
    post.GetGeoRef(g);
    EXPECT_EQ(1100, g[0]);
    EXPECT_EQ(2200, g[1]);
    EXPECT_EQ(0, g[2]);
}

TEST(RulerPost, AFileWithoutOffsetGivesAPostWithoutLabel) {
    ScratchDir dir;
    RulerPost post;
    ASSERT_EQ(0, post.SetFilePath(dir.Write("x.ruler", "RulerPost x\n7 8 9\n").c_str()));
    EXPECT_EQ(0, post.Read());
    EXPECT_EQ("", post.Label());
    double g[3];
    post.GetGeoRef(g);
    EXPECT_EQ(7, g[0]);
    EXPECT_EQ(9, g[2]);
}

TEST(RulerPost, TickHalfWidths) {
    struct Case {
        int z;
        double w;
    } cases[] = {{0, 10}, {50, 10}, {100, 10}, {30, 5}, {15, 1}, {7, 0.5}};
    for (const Case& c : cases) EXPECT_EQ(c.w, RulerPost::TickHalfWidth(c.z)) << c.z;
}

TEST(RulerPost, InteractiveTicksDependOnThePixelSize) {
    const double origin[3] = {0, 0, -100};  // GeoRef z -100: a post 100 high
    testing::internal::CaptureStdout();
    RulerPost post(origin, 0, 0, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(post.InteractiveTicks(11, 400, 0).empty());
    std::vector<int> tens = post.InteractiveTicks(5, 10, 0);  // h = 25, then 12
    for (int z : tens) EXPECT_EQ(0, z % 10) << z;
    EXPECT_EQ((std::vector<int>{0, 10, 20, 30}), tens);
    std::vector<int> both = post.InteractiveTicks(0.5, 40, 50);  // h = 10, then 5
    EXPECT_EQ((std::vector<int>{40, 50, 60, 70, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55}), both);
    const double above[3] = {0, 0, 20};  // a base above 0: no ticks
    testing::internal::CaptureStdout();
    RulerPost high(above, 0, 0, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(high.InteractiveTicks(0.5, 40, 0).empty());
}

// Framing shows what the post draws: from its foot at the scene origin's
// height up to the zero level and the press, as wide as its widest tick (a
// post without extent framed its foot alone, under the seafloor).
TEST(RulerPost, ExtentRunsFromTheZeroLevelToThePress) {
    const double origin[3] = {1000, 2000, -4500};
    testing::internal::CaptureStdout();
    RulerPost post(origin, 100, 200, 856);
    testing::internal::GetCapturedStdout();
    double e[6];
    ASSERT_TRUE(post.GetExtent(e));
    EXPECT_EQ(10, e[0]);
    EXPECT_EQ(-10, e[1]);
    EXPECT_EQ(10, e[2]);
    EXPECT_EQ(-10, e[3]);
    EXPECT_EQ(4500, e[4]);  // the sea surface
    EXPECT_EQ(0, e[5]);     // the post's foot at the scene origin's height
}
