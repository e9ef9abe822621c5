// Small utilities: item list, stopwatch, spline, matrix and trail.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Stopwatch.h"
#include "scene/CubicSpline.h"
#include "scene/ItemList.h"
#include "scene/Matrix4.h"
#include "scene/SceneClock.h"
#include "scene/Trail.h"

namespace {

TEST(ItemList, CursorAndRemoval)
{
    int a = 1, b = 2, c = 3;
    ItemList list;
    EXPECT_EQ(list.Next(1), nullptr);
    list.Append(&a);
    list.Append(&b);
    list.Append(&a);
    list.Append(&c);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Next(0), &a);  // step < 1 does not move
    // The cursor stands on the item to be returned, and the step is applied after it is read. From
    // the first a, Next(2) therefore still answers a and leaves the cursor on the third item,
    // which is a again.
    EXPECT_EQ(list.Next(2), &a);
    EXPECT_EQ(list.Next(5), &a);  // moves past the end and stops there
    EXPECT_EQ(list.Next(1), nullptr);
    list.Rewind();
    EXPECT_EQ(list.Next(1), &a);
    EXPECT_EQ(list.Next(1), &b);

    // Both copies go in one call and the answer is how many went: a, b, a, c becomes b, c.
    EXPECT_EQ(list.Remove(&a), 2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Next(1), &b);  // cursor rewound
    EXPECT_EQ(list.Next(1), &c);
    EXPECT_EQ(list.Next(1), nullptr);
    EXPECT_EQ(list.Remove(&c), 1);  // the tail follows
    // The item removed just before was the last one, so this append must hang on b. A tail still
    // naming the removed node would lose the new item.
    list.Append(&a);
    list.Rewind();
    EXPECT_EQ(list.Next(1), &b);
    EXPECT_EQ(list.Next(1), &a);
    EXPECT_EQ(list.Clear(), 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Next(1), nullptr);
}

// The two matches are neighbours and the whole list, so removal must look again at the node that
// moves up into the freed place, and must leave an empty list that can be appended to.
TEST(ItemList, RemoveOfAnItemStoredTwice)
{
    int a = 1;
    ItemList list;
    list.Append(&a);
    list.Append(&a);
    EXPECT_EQ(list.Remove(&a), 2);
    EXPECT_EQ(list.Count(), 0);
    list.Append(&a);  // the tail is the sentinel again
    EXPECT_EQ(list.Next(1), &a);
}

TEST(Stopwatch, StatesAnswer)
{
    Stopwatch watch;
    // -1.0 marks a watch that was never started or was reset, so it cannot be mistaken for a true
    // reading, which is 0 or more.
    EXPECT_EQ(watch.Elapsed(), -1.0);
    EXPECT_EQ(watch.Lap(true), -1.0);
    watch.Start();
    EXPECT_GE(watch.Elapsed(), 0.0);
    EXPECT_GE(watch.Lap(false), 0.0);
    double stopped = watch.Stop();
    EXPECT_EQ(watch.GetState(), Stopwatch::Stopped);
    // Exact equality holds only because a stopped watch answers its stored time. Reading the clock
    // again would make the two calls differ.
    EXPECT_EQ(watch.Elapsed(), stopped);
    EXPECT_EQ(watch.Elapsed(), stopped);
    EXPECT_EQ(watch.Lap(true), stopped);
    watch.Resume();
    EXPECT_EQ(watch.GetState(), Stopwatch::Running);
    // Resuming keeps the time gathered before the stop, so the lower bound is that reading and not
    // zero.
    EXPECT_GE(watch.Elapsed(), stopped);
    watch.Reset();
    EXPECT_EQ(watch.Elapsed(), -1.0);
    watch.Resume();  // from idle it starts
    EXPECT_EQ(watch.GetState(), Stopwatch::Running);
}

TEST(SceneClock, StartsRunning)
{
    SceneClock clock;
    EXPECT_EQ(clock.GetState(), Stopwatch::Running);
    EXPECT_EQ(clock.GetRate(), 1.0);
    clock.SetOffset(100.0);
    // The offset is set before the tick, so the time read below already includes the 100.
    clock.Tick();
    EXPECT_GE(clock.GetInterval(), 0.0);
    EXPECT_GE(clock.GetTime(), 100.0);
    EXPECT_EQ(&SceneClock::Instance(), &SceneClock::Instance());
}

// With flat ends and one unit between two points, the second derivatives are 6d and -6d for a
// difference d: x rises by 2, giving 12 and -12, and z falls by 6, giving -36 at the start.
// Halfway, the curve is at half the difference.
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
        // The value 99 occurs in no expected result, so a refused parameter that still wrote to
        // the output would show.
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
    spline.Evaluate(0.001f, a);
    EXPECT_NEAR(a[1] / 0.001f, 0.0f, 0.05f);
    spline.Evaluate(3.999f, b);
    // pts[13] is the y of the last point, 3 * 4 + 1, and 3.999 lies 0.001 before its parameter, so
    // the quotient is the end slope.
    EXPECT_NEAR((b[1] - pts[13]) / 0.001f, 0.0f, 0.05f);
    spline.Evaluate(1.999f, a);
    spline.Evaluate(2.001f, b);
    // The parameters are 0.002 apart, so the tolerance allows a slope of up to 10 but no visible
    // jump at the point.
    EXPECT_NEAR(a[1], b[1], 0.02f);

    float samples[12];
    EXPECT_TRUE(spline.Sample(samples, 4));  // t = 0, 1, 2, 3
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(samples[3 * i + 1], pts[3 * i + 1]) << i;
    EXPECT_TRUE(spline.Sample(samples, 0));

    // A point moved in place counts once UpdatePoint is told.
    pts[7] = 10;
    // Only the index is passed, so the spline reads the new y, pts[3 * 2 + 1], from the caller's
    // array, which must outlive it.
    spline.UpdatePoint(2);
    spline.Evaluate(2.0f, out);
    EXPECT_FLOAT_EQ(out[1], 10);
    // Between points the curve depends on the second derivatives too, so matching a freshly built
    // spline shows that they were renewed along with the point.
    spline.Evaluate(1.5f, a);
    CubicSpline fresh(pts, 5);
    fresh.Evaluate(1.5f, b);
    EXPECT_FLOAT_EQ(a[1], b[1]);
}

TEST(CubicSpline, TooFewPoints)
{
    float one[] = {1, 2, 3};
    CubicSpline spline(one, 1);
    float out[3];
    // One point leaves 0 as the only valid parameter.
    EXPECT_TRUE(spline.Evaluate(0.0f, out));
    EXPECT_FLOAT_EQ(out[2], 3);
    EXPECT_FALSE(spline.Evaluate(0.5f, out));
    spline.SetPoints(nullptr, 4);
    EXPECT_EQ(spline.GetCount(), 0);
    EXPECT_FALSE(spline.Evaluate(0.0f, out));
    EXPECT_FALSE(spline.Sample(out, 1));
}

TEST(Matrix4, TransformTakesRowsOfFour)
{
    Matrix4 m;
    m.Identity();
    float in[4] = {1, 2, 3, 1}, out[4];
    m.Transform(in, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out[i], in[i]);
    m[1] = 2;   // row 0 now reads x + 2y
    m[12] = 5;  // row 3 now reads 5x + w
    m.Transform(in, out);
    // Row 0 gives 1 + 2 * 2 = 5 and row 3 gives 5 * 1 + 1 = 6.
    EXPECT_FLOAT_EQ(out[0], 5);
    EXPECT_FLOAT_EQ(out[3], 6);
    // Row 3 also reads x. If row 0's result of 5 were stored first, row 3 would give 5 * 5 + 1 =
    // 26 instead of 6.
    m.Transform(in, in);  // in place
    EXPECT_FLOAT_EQ(in[0], 5);
    m.Zero();
    m.Transform(out, out);
    EXPECT_FLOAT_EQ(out[0], 0);
}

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
    // A count of n gives n - 2 segments, and none below three.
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
        // The squares are summed as double because three of up to 32767 squared can reach about
        // 3.2e9, more than a 32-bit int holds.
        double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        EXPECT_NEAR(length, 32767.0, 3.0);
        // Third ring: direction is p3 - p1 = (2, 1, 0); normals are across it.
        EXPECT_NEAR((2.0 * n[0] + 1.0 * n[1]) / 32767.0, 0.0, 1e-3);
    }
    // Standing still shrinks the trail ring by ring.
    EXPECT_EQ(trail.Add(p3), 0);
    EXPECT_EQ(trail.GetCount(), 2);
    EXPECT_EQ(trail.SegmentCount(), 0);
    // The head is the next ring to write. The repeated position wrote none, so it stays at 3 while
    // the count drops.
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
    // Add answers 1 when the head returns to ring 0, here at the third and sixth positions.
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(trail.GetCount(), 3);
    EXPECT_EQ(trail.SegmentCount(), 1);
    trail.SetVisibleLength(2);
    EXPECT_EQ(trail.SegmentCount(), 0);
    trail.SetVisibleLength(-1);
    // A negative length shows everything, up to the capacity of 3.
    EXPECT_EQ(trail.GetVisible(), 3);

    Trail none(0, 1.0f);  // clamped to one ring: never draws, never divides by 0
    EXPECT_EQ(none.GetCapacity(), 1);
    EXPECT_EQ(none.Add(p), 1);
    EXPECT_EQ(none.SegmentCount(), 0);
}

// Red and green fade by 1/30 a ring while blue stays at 0.8, and bands of three rings alternate
// between scales 0.7 and 1. Ring 3 is (0.9, 0.9, 0.8), and ring 6 is 0.8 * 0.7 = 0.56 in all
// three.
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
