// The trail behind a moving object: segments, wrapping, what is visible and
// the colour bands.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Trail.h"

namespace {

float Distance(const float a[3], const float b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(Trail, SegmentsAppearFromTheThirdPosition)
{
    Trail trail(30, 0.5f);
    float p1[3] = {1, 0, 0}, p2[3] = {2, 0, 0}, p3[3] = {3, 1, 0};
    EXPECT_EQ(trail.Add(p1), 0);
    EXPECT_EQ(trail.Add(p2), 0);
    EXPECT_EQ(trail.GetCount(), 2);
    EXPECT_EQ(trail.SegmentCount(), 0);
    trail.Add(p3);
    EXPECT_EQ(trail.SegmentCount(), 1);
    int newer, older;
    trail.SegmentRings(0, newer, older);
    EXPECT_EQ(newer, 2);  // the third position's ring
    EXPECT_EQ(older, 1);  // the second's
    // Ring points lie at the radius around their position, across the path.
    for (int j = 0; j < Trail::kRingPoints; ++j) {
        EXPECT_NEAR(Distance(trail.RingPoint(2, j), p3), 0.5f, 1e-5);
        EXPECT_NEAR(Distance(trail.RingPoint(1, j), p2), 0.5f, 1e-5);
        const int16_t* n = trail.RingNormal(2, j);
        double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        EXPECT_NEAR(length, 32767.0, 3.0);
        // Third ring: direction is p3 - p1 = (2, 1, 0); normals are across it.
        EXPECT_NEAR((2.0 * n[0] + 1.0 * n[1]) / 32767.0, 0.0, 1e-3);
    }
    // Standing still shrinks the trail ring by ring.
    EXPECT_EQ(trail.Add(p3), 0);
    EXPECT_EQ(trail.GetCount(), 2);
    EXPECT_EQ(trail.SegmentCount(), 0);
    EXPECT_EQ(trail.GetHead(), 3);
}

TEST(Trail, WrapsAndLimitsWhatIsVisible)
{
    Trail trail(3, 1.0f);
    float p[3] = {0, 0, 0};
    int wraps = 0;
    for (int i = 1; i <= 6; ++i) {
        p[0] = static_cast<float>(i);
        wraps += trail.Add(p);
    }
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(trail.GetCount(), 3);
    EXPECT_EQ(trail.SegmentCount(), 1);
    trail.SetVisibleLength(2);
    EXPECT_EQ(trail.SegmentCount(), 0);
    trail.SetVisibleLength(-1);
    EXPECT_EQ(trail.GetVisible(), 3);

    Trail none(0, 1.0f);  // clamped to one ring: never draws, never divides by 0
    EXPECT_EQ(none.GetCapacity(), 1);
    EXPECT_EQ(none.Add(p), 1);
    EXPECT_EQ(none.SegmentCount(), 0);
}

TEST(Trail, ColourBands)
{
    Trail trail(30, 1.0f);
    struct Case {
        int ring;
        float g;
        float scale;
    } cases[] = {{0, 1.0f, 0.7f}, {2, 1.0f - 2.0f / 30, 0.7f}, {3, 0.9f, 1.0f}, {5, 1.0f - 5.0f / 30, 1.0f}, {6, 0.8f, 0.7f}};
    for (const Case& c : cases) {
        const float* rgb = trail.RingColour(c.ring);
        EXPECT_FLOAT_EQ(rgb[0], c.g * c.scale) << c.ring;
        EXPECT_FLOAT_EQ(rgb[1], c.g * c.scale) << c.ring;
        EXPECT_FLOAT_EQ(rgb[2], 0.8f * c.scale) << c.ring;
    }
}

}  // namespace
