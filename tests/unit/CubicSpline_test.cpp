// The cubic spline: second derivatives through the points, flat ends and
// too few points.
#include <gtest/gtest.h>

#include <cmath>

#include "pose/CubicSpline.h"

namespace {

// With flat ends a single segment is p = d(3t^2 - 2t^3), whose second derivative is 6d at the
// start and -6d at the end: 12 and -12 for d = 2, -36 for d = -6.
TEST(CubicSpline, TwoPoints)
{
    float pts[] = {0, 0, 0, 2, 4, -6};
    CubicSpline spline(pts, 2);
    EXPECT_FLOAT_EQ(spline.SecondDerivative(0, 0), 12);
    EXPECT_FLOAT_EQ(spline.SecondDerivative(1, 0), -12);
    EXPECT_FLOAT_EQ(spline.SecondDerivative(0, 2), -36);
    float out[3];
    struct Case {
        float t;
        bool ok;
        float x, y, z;
    } cases[] = {
        {0.5f, true, 1, 2, -3},
        {1.0f, true, 2, 4, -6},
        {0.0f, true, 0, 0, 0},
        {1.0001f, false, 0, 0, 0},
        {-0.1f, false, 0, 0, 0},
        {NAN, false, 0, 0, 0},
        {1e30f, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // A marker that no valid case yields, so a failed Evaluate that still wrote to out is
        // noticed.
        out[0] = out[1] = out[2] = 99;
        EXPECT_EQ(spline.Evaluate(c.t, out), c.ok);
        if (c.ok) {
            EXPECT_NEAR(out[0], c.x, 1e-5);
            EXPECT_NEAR(out[1], c.y, 1e-5);
            EXPECT_NEAR(out[2], c.z, 1e-5);
        } else {
            EXPECT_EQ(out[0], 99);  // unchanged
        }
    }
    EXPECT_FALSE(spline.Evaluate(0.5f, nullptr));
}

// The points bend up and down so that slopes at the inner points are not zero by chance.
TEST(CubicSpline, PassesThroughPointsWithFlatEnds)
{
    float pts[] = {0, 0, 0, 1, 3, 0, 2, -1, 1, 3, 5, 2, 4, 0, 0};
    CubicSpline spline(pts, 5);
    float out[3];
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(spline.Evaluate(static_cast<float>(i), out));
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(out[c], pts[3 * i + c]);
    }
    // Zero slope at both ends, continuous in between.
    float a[3], b[3];
    // The slope is measured as rise over a step of 0.001, which leaves a small remainder from the
    // curvature.
    spline.Evaluate(0.001f, a);
    EXPECT_NEAR(a[1] / 0.001f, 0.0f, 0.05f);
    spline.Evaluate(3.999f, b);
    EXPECT_NEAR((b[1] - pts[13]) / 0.001f, 0.0f, 0.05f);
    spline.Evaluate(1.999f, a);
    spline.Evaluate(2.001f, b);
    EXPECT_NEAR(a[1], b[1], 0.02f);

    float samples[12];
    EXPECT_TRUE(spline.Sample(samples, 4));  // t = 0, 1, 2, 3
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(samples[3 * i + 1], pts[3 * i + 1]) << i;
    // Asking for no samples succeeds and is not an error.
    EXPECT_TRUE(spline.Sample(samples, 0));

    // A point moved in place counts once UpdatePoint is told.
    pts[7] = 10;
    // The spline reads the caller's array in place, so pts must outlive it.
    spline.UpdatePoint(2);
    spline.Evaluate(2.0f, out);
    EXPECT_FLOAT_EQ(out[1], 10);
    spline.Evaluate(1.5f, a);
    // A spline built from the changed points gives the reference: the update must also refresh the
    // segments beside the point.
    CubicSpline fresh(pts, 5);
    fresh.Evaluate(1.5f, b);
    EXPECT_FLOAT_EQ(a[1], b[1]);
}

TEST(CubicSpline, TooFewPoints)
{
    float one[] = {1, 2, 3};
    // One point leaves t = 0 as the whole range.
    CubicSpline spline(one, 1);
    float out[3];
    EXPECT_TRUE(spline.Evaluate(0.0f, out));
    EXPECT_FLOAT_EQ(out[2], 3);
    EXPECT_FALSE(spline.Evaluate(0.5f, out));
    // A null array counts as no points, whatever count is given.
    spline.SetPoints(nullptr, 4);
    EXPECT_EQ(spline.GetCount(), 0);
    EXPECT_FALSE(spline.Evaluate(0.0f, out));
    EXPECT_FALSE(spline.Sample(out, 1));
}

}  // namespace
