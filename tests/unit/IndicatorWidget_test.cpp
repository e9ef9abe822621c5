// The direction indicator's own arithmetic: the ring drag tilting the pitch
// within its limits, and the handle drag turning the heading at its rate,
// wrapped into -360 ... 360.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/IndicatorWidget.h"

namespace {

// As the widgets build it for a window.
IndicatorWidget MakeIndicator() { return IndicatorWidget(0.0f, 413.6f, 0.0f, 0.0f, 0.0f, -180.0f, 112.8f); }

TEST(IndicatorWidget, RingDragTiltsHalfADegreeAPixelWithinItsLimits) {
    const struct {
        float start, dy, pitch;
    } cases[] = {
        {0, 20, -10},      // dragging up lowers the pitch
        {0, -20, 10},
        {0, 60, -30},      // exactly the lower limit
        {0, 100, -30},     // clamped
        {0, -180, 90},     // exactly the upper limit
        {0, -400, 90},     // clamped
        {90, 10, 85},      // back from the limit at once
        {-30, -10, -25},
        {45, 0, 45},
    };
    for (const auto& c : cases) {
        IndicatorWidget indicator = MakeIndicator();
        indicator.SetPitch(c.start);
        EXPECT_FLOAT_EQ(indicator.PitchBy(c.dy), c.pitch) << c.start << " by " << c.dy;
        EXPECT_FLOAT_EQ(indicator.GetPitch(), c.pitch) << c.start << " by " << c.dy;
    }
}

TEST(IndicatorWidget, HandleDragTurnsTheHeadingAtItsRateWrapped) {
    // Each pixel of drag turns 0.5 x 0.0025 = 0.00125 degree a millisecond;
    // dragging to the left (dx < 0) turns positively.
    const struct {
        float start, dx;
        int milliseconds;
        float heading;
    } cases[] = {
        {0, -10, 1, 0.0125f},
        {0, -10, 1000, 12.5f},
        {300, -10, 1000, 312.5f},
        {350, -8, 1000, 360},      // 360 itself is kept
        {359, -10, 1000, 11.5f},   // over 360 comes round
        {-359, 10, 1000, -11.5f},  // below -360 likewise
        {-350, 8, 1000, -360},
        {0, -100, 10000, 170},     // 1250 degrees: several turns taken off
        {0, 100, 10000, -170},
        {123, 0, 5000, 123},       // no drag, no turn
    };
    for (const auto& c : cases) {
        IndicatorWidget indicator = MakeIndicator();
        indicator.SetHeading(c.start);
        indicator.Spin(c.dx);
        EXPECT_NEAR(indicator.AdvanceHeadingBy(c.milliseconds), c.heading, 1e-3)
            << c.start << " dx " << c.dx << " for " << c.milliseconds << " ms";
        EXPECT_EQ(indicator.GetHeading(), indicator.AdvanceHeadingBy(0));
    }
}

TEST(IndicatorWidget, RateAccumulatesTheDragUntilStopped) {
    IndicatorWidget indicator = MakeIndicator();
    indicator.Spin(-4);
    indicator.Spin(-6);
    EXPECT_FLOAT_EQ(indicator.Rate(), 10);
    EXPECT_NEAR(indicator.AdvanceHeadingBy(100), 1.25, 1e-5);
    EXPECT_NEAR(indicator.AdvanceHeadingBy(100), 2.5, 1e-5);
    indicator.StopSpin();
    EXPECT_FLOAT_EQ(indicator.Rate(), 0);
    EXPECT_NEAR(indicator.AdvanceHeadingBy(100), 2.5, 1e-5);
}

TEST(IndicatorWidget, HeadingWrapTakesWholeTurnsOffAtOnce) {
    const struct {
        float in, out;
    } cases[] = {
        {360, 360}, {360.5f, 0.5f}, {720, 360}, {725, 5}, {-360, -360}, {-360.5f, -0.5f},
        {-720, -360}, {-725, -5}, {0, 0}, {-12, -12}, {1e30f, std::fmod(1e30f, 360.0f)},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(IndicatorWidget::WrapHeading(c.in), c.out) << c.in;
    // A view turned to a huge heading, then dragged: the turn ends in range.
    IndicatorWidget indicator = MakeIndicator();
    indicator.SetHeading(-1e30f);
    indicator.Spin(-10);
    const float heading = indicator.AdvanceHeadingBy(40);
    EXPECT_GE(heading, -360);
    EXPECT_LE(heading, 360);
}

TEST(IndicatorWidget, TurnThatIsNotAFiniteNumberKeepsTheHeading) {
    for (float rate : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        IndicatorWidget indicator = MakeIndicator();
        indicator.SetHeading(42);
        indicator.Spin(rate);
        EXPECT_FLOAT_EQ(indicator.AdvanceHeadingBy(10), 42) << rate;
        EXPECT_FLOAT_EQ(indicator.GetHeading(), 42) << rate;
    }
}

}  // namespace
