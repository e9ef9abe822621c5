// Triangle normals: the orientation and the height exaggeration, and the
// triangles without a direction that must point up rather than give NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geodata/FaceNormal.h"

namespace {

TEST(FaceNormal, CrossOfSecondByFirstEdge)
{
    // With edges a = p1 - p0 = (1, 0, 0) and b = p2 - p0 = (0, 1, 0), b x a is (0, 0, -1): corners
    // running counterclockwise seen from above give a normal pointing down.
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    float n[3];
    FaceNormal(p0, p1, p2, n, 1.0f);
    EXPECT_FLOAT_EQ(n[0], 0);
    EXPECT_FLOAT_EQ(n[1], 0);
    EXPECT_FLOAT_EQ(n[2], -1);
    // A slope in x, exaggerated by 2: a = (1, 0, 2), b = (0, 1, 0).
    const float q1[3] = {1, 0, 1};
    // The scale multiplies the height difference before the cross product, so b x a = (2, 0, -1),
    // of length sqrt(5).
    FaceNormal(p0, q1, p2, n, 2.0f);
    const float len = std::sqrt(5.0f);
    EXPECT_NEAR(n[0], 2 / len, 1e-6);
    EXPECT_NEAR(n[1], 0, 1e-6);
    EXPECT_NEAR(n[2], -1 / len, 1e-6);
}

TEST(FaceNormal, TrianglesWithoutAreaPointUp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float p0[3], p1[3], p2[3];
        float zScale;
    };
    // The flattened plane has area at scale 1, where b x a = (0, -1, 0); scale 0 makes its edges
    // parallel. In the last case 6e38 exceeds the float range and becomes infinite.
    const Case cases[] = {
        {"all corners equal", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 1.0f},
        {"two corners equal", {0, 0, 0}, {0, 0, 0}, {1, 2, 3}, 1.0f},
        {"in a line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 1.0f},
        {"vertical plane flattened by a zero scale", {0, 0, 0}, {1, 0, 5}, {2, 0, 9}, 0.0f},
        {"a NaN corner", {0, 0, 0}, {1, 0, 0}, {0, nan, 0}, 1.0f},
        {"an infinite corner", {0, 0, 0}, {inf, 0, 0}, {0, 1, 0}, 1.0f},
        {"heights whose difference overflows", {0, 0, -3e38f}, {1, 0, 3e38f}, {1, 1, -3e38f}, 1.0f},
    };
    for (const Case& c : cases) {
        // Starting from NaN shows that all three components are written even when the result is
        // false.
        float n[3] = {nan, nan, nan};
        EXPECT_FALSE(FaceNormal(c.p0, c.p1, c.p2, n, c.zScale)) << c.name;
        EXPECT_EQ(n[0], 0.0f) << c.name;
        EXPECT_EQ(n[1], 0.0f) << c.name;
        EXPECT_EQ(n[2], 1.0f) << c.name;
    }
}

}  // namespace
