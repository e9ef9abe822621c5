// Where a loaded box lies relative to the view: the compass word, the
// distance as read, and whether the view misses the box.
#include <gtest/gtest.h>

#include "shell/FramedView.h"
#include "shell/OutsideView.h"

namespace {

TEST(OutsideView, DirectionNamesTheNearestOfEightWays) {
    struct Case {
        double dx, dy;
        const char* name;
    } cases[] = {{0, 10, "north"},      {10, 10, "north-east"}, {10, 0, "east"},  {10, -10, "south-east"},
                 {0, -10, "south"},     {-10, -10, "south-west"}, {-10, 0, "west"}, {-10, 10, "north-west"},
                 {3, 10, "north"},      {-3, 10, "north"},      {10, 3, "east"},  {0, 0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(OutsideView::Direction(500, 700, 500 + c.dx, 700 + c.dy), c.name) << c.dx << " " << c.dy;
}

TEST(OutsideView, DistanceReadsInMetresOrKilometres) {
    EXPECT_EQ(OutsideView::Distance(640.2), "640 m");
    EXPECT_EQ(OutsideView::Distance(3420), "3.4 km");
    EXPECT_EQ(OutsideView::Distance(812345), "812 km");
}

TEST(OutsideView, ViewMissesOnlyABoxItShowsNothingOf) {
    FramedView::Camera camera;
    // The pose that frames a 10 km box shows it, and a box 800 km away not;
    // a box wider than the view round its centre is not called outside.
    const double box[6] = {10000, 0, 10000, 0, 0, -100};
    const FramedPose pose = FramedView::Frame(box, camera);
    EXPECT_FALSE(OutsideView::Misses(box, pose, camera));
    const double far[6] = {810000, 800000, -790000, -800000, 0, -100};
    EXPECT_TRUE(OutsideView::Misses(far, pose, camera));
    const double wide[6] = {1e6, -1e6, 1e6, -1e6, 0, -100};
    EXPECT_FALSE(OutsideView::Misses(wide, pose, camera));
    const double centre[3] = {5000, 5000, 0};
    EXPECT_EQ(OutsideView::WhereText(far, centre), ": 1131 km north-west of the view, outside it; Frame (F) shows it");
}

}  // namespace
