// The arrow field: arrows, cones and their rings from small VECTOR files,
// the ring points a factor selects, and files with bad or empty lines.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Vector.h"
#include "TestFiles.h"

namespace {
struct Read {
    int result;
    std::string out, err;
};
// Messages are captured around Read alone, so anything SetFilePath prints is not in err. Both
// captures must be ended before the next call, as gtest allows one capturer per stream at a time.
Read ReadInto(Vector& v, const ScratchDir& dir, const std::string& text) {
    EXPECT_EQ(0, v.SetFilePath(dir.Write("f.vector", text).c_str()));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Read r;
    r.result = v.Read();
    r.err = testing::internal::GetCapturedStderr();
    r.out = testing::internal::GetCapturedStdout();
    return r;
}
double Distance(const float a[3], const float b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
}  // namespace

// SCALE 2 doubles the vector, so 10 0 0 from the origin gives a head at x 20. The comment line
// between the two data lines must neither become an arrow nor be reported as bad.
TEST(Vector, ArrowsFromASmallFile) {
    ScratchDir dir;
    Vector v;
    Read r = ReadInto(v, dir,
                      "BEGIN VECTOR 1.0\nSCALE 2\nDYNAMIC\nLOCAL_ORIGIN 0 0 0\n"
                      "0 0 0 10 0 0\n% a comment\n5 6 7 0 0 -1\n");
    ASSERT_EQ(0, r.result) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(v.IsDynamic());
    ASSERT_EQ(2u, v.Arrows().size());
    const Vector::Arrow& a = v.Arrows()[0];
    const float head[3] = {20, 0, 0};
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(0.0f, a.tail[c]);
        EXPECT_FLOAT_EQ(head[c], a.head[c]);
    }
    // The cone base has radius 0.1 x |vector| = 2 and lies across the arrow.
    for (int k = 0; k < Vector::kRingPoints; ++k) {
        EXPECT_NEAR(2.0, Distance(a.ring[k], a.tail), 1e-5) << k;
        EXPECT_NEAR(0.0, a.ring[k][0], 1e-5) << k;
    }
    EXPECT_EQ(0, a.normals[0][0]);
    EXPECT_EQ(32767, a.normals[0][2]);
    // A downward vector: its ring lies in the horizontal plane at the tail.
    const Vector::Arrow& b = v.Arrows()[1];
    // Head z is 7 + 2 x (-1) = 5. This arrow is parallel to the vertical, so a ring built from a
    // cross product with the vertical would collapse; the distances below show that it does not.
    EXPECT_FLOAT_EQ(5.0f, b.head[0]);
    EXPECT_FLOAT_EQ(5.0f, b.head[2]);
    for (int k = 0; k < Vector::kRingPoints; ++k) {
        EXPECT_NEAR(0.2, Distance(b.ring[k], b.tail), 1e-5) << k;
        EXPECT_NEAR(7.0, b.ring[k][2], 1e-5) << k;
    }
}

TEST(Vector, ReversedXYSwapsThePositionNotTheVector) {
    ScratchDir dir;
    Vector v;
    ASSERT_EQ(0, ReadInto(v, dir, "BEGIN VECTOR 1.0\nREVERSED_XY\nLOCAL_ORIGIN 0 0 0\n1 2 3 1 0 0\n").result);
    ASSERT_EQ(1u, v.Arrows().size());
    EXPECT_FLOAT_EQ(2.0f, v.Arrows()[0].tail[0]);
    EXPECT_FLOAT_EQ(1.0f, v.Arrows()[0].tail[1]);
    // The swapped tail's x plus the unswapped vector gives 2 + 1 = 3. Had the vector been swapped
    // too, x would stay at 2.
    EXPECT_FLOAT_EQ(3.0f, v.Arrows()[0].head[0]);
}

TEST(Vector, RingStepsOfAFactor) {
    struct Case {
        float factor;
        int step;
    } cases[] = {{0.0f, 1}, {0.5f, 5}, {0.79f, 7}, {0.9f, 8}};
    // Factor 0 still gives a step of 1; a loop over the ring points advancing by 0 would not end.
    for (const Case& c : cases) EXPECT_EQ(c.step, Vector::RingStep(c.factor)) << c.factor;
}

TEST(Vector, BadLinesAndZeroVectorsAreSkippedWithOneMessageEach) {
    ScratchDir dir;
    std::string text = "BEGIN VECTOR 1.0\nLOCAL_ORIGIN 0 0 0\n";
    for (int i = 0; i < 50; ++i) text += "1 2 3\n";          // too few numbers
    for (int i = 0; i < 50; ++i) text += "1 2 nan 1 1 1\n";  // not finite
    text += "1 2 3 x 1 1\n";
    for (int i = 0; i < 20; ++i) text += "0 0 0 0 0 0\n";    // no direction
    text += "1 1 1 0 1 0\n";
    Vector v;
    // The 50 short lines, 50 with nan and one with a word make 101. The 20 zero vectors hold six
    // finite numbers, so they are counted apart. Neither kind fails the read or keeps the last
    // line from becoming an arrow.
    Read r = ReadInto(v, dir, text);
    ASSERT_EQ(0, r.result);
    EXPECT_EQ(1u, v.Arrows().size());
    EXPECT_NE(std::string::npos, r.err.find("101 data line(s) without six finite numbers")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("20 vector(s) of length 0 have no arrow")) << r.err;
    EXPECT_EQ(2, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
}

TEST(Vector, HeaderFaultsRefuseTheFile) {
    ScratchDir dir;
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"BEGIN VECTOR 1.0\nSCALE\nLOCAL_ORIGIN 0 0 0\n", "SCALE needs one finite number"},
        {"BEGIN VECTOR 1.0\nSCALE inf\nLOCAL_ORIGIN 0 0 0\n", "SCALE needs one finite number"},
        {"BEGIN VECTOR 1.0\nUTM\nLOCAL_ORIGIN 0 0 0\n", ""},
    };
    for (const Case& c : cases) {
        Vector v;
        Read r = ReadInto(v, dir, c.text);
        EXPECT_EQ(1, r.result) << c.text;
        // An empty message is found at position 0 of whatever was printed, so the UTM case tests
        // just the result.
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.text << r.err;
    }
}
