// Normals packed into 16 bits: one table of components (ordinary, at the
// ends, beyond them, infinite, NaN) through the shared packing, and what the
// objects that store normals make of input without a direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/PackedNormal.h"
#include "geodata/GutmGrid.h"
#include "scene/Trail.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct ComponentCase {
    const char* name;
    float component;
    int16_t packed;
};

const ComponentCase kComponents[] = {
    {"zero", 0.0f, 0},
    {"negative zero", -0.0f, 0},
    {"one", 1.0f, 32767},
    {"minus one", -1.0f, -32767},
    {"half truncates", 0.5f, 16383},
    {"minus half truncates toward zero", -0.5f, -16383},
    {"just below one", 0.99999f, 32766},
    {"tiny", 1e-7f, 0},
    {"beyond one", 1.5f, 32767},
    {"beyond minus one", -1.5f, -32767},
    {"huge", 1e30f, 32767},
    {"huge negative", -1e30f, -32767},
    {"largest float", std::numeric_limits<float>::max(), 32767},
    {"infinity", kInf, 32767},
    {"minus infinity", -kInf, -32767},
    {"NaN", kNaN, 0},
    {"negative NaN", -kNaN, 0},
};

TEST(PackedNormal, ComponentTable) {
    for (const ComponentCase& c : kComponents) {
        // Each component in every place of the triple, the others ordinary.
        for (int at = 0; at < 3; ++at) {
            float normal[3] = {0.25f, 0.25f, 0.25f};
            normal[at] = c.component;
            int16_t out[3] = {1, 1, 1};
            PackNormal(normal, out);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(k == at ? c.packed : 8191, out[k]) << c.name << " at " << at;
        }
        // The same rule in double precision, and for a value already scaled.
        EXPECT_EQ(c.packed, PackUnit(double(c.component))) << c.name;
        EXPECT_EQ(c.packed, PackScaled(c.component * 32767.0f)) << c.name;
    }
}

// Products that land just below a whole number keep their own precision:
// what a float caller stored before stays what it stores.
TEST(PackedNormal, EachTypeRoundsInItsOwnPrecision) {
    const double d = 0.70710678118654752;
    EXPECT_EQ(int16_t(d * 32767.0), PackUnit(d));
    EXPECT_EQ(int16_t(float(d) * 32767.0f), PackUnit(float(d)));
    int16_t up[3] = {5, 5, 5};
    PackUp(up);
    EXPECT_EQ(0, up[0]);
    EXPECT_EQ(0, up[1]);
    EXPECT_EQ(32767, up[2]);
}

// What each object that stores normals makes of input without a direction.
TEST(PackedNormal, ObjectsGiveDirectionlessInputAWholeNormal) {
    // A grid whose heights are missing (NaN) points up there.
    GutmGrid g;
    g.cols = 3;
    g.rows = 3;
    g.cellSize = 1.0f;
    g.shape = GutmGrid::FullGrid;
    ASSERT_EQ(0, g.AllocateArrays());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.Height(r, c) = r == 1 && c == 0 ? kNaN : 1.0f;
    g.ComputeNormals(1.0f);
    EXPECT_EQ(0, g.Normal(1, 1)[0]);
    EXPECT_EQ(0, g.Normal(1, 1)[1]);
    EXPECT_EQ(32767, g.Normal(1, 1)[2]);
    // Huge heights overflow the float slope: up as well.
    g.Height(1, 0) = 3e38f;
    g.Height(1, 2) = -3e38f;
    g.ComputeNormals(1.0f);
    EXPECT_EQ(32767, g.Normal(1, 1)[2]);

    // A trail whose step overflows has no frame: its ring normals are the
    // NaN rule's zeros, never a value converted from NaN.
    Trail trail(8, 1.0f);
    const float a[3] = {0, 0, 0}, b[3] = {-3e38f, 0, 0}, c[3] = {3e38f, 1, 0};
    trail.Add(a);
    trail.Add(b);
    trail.Add(c);
    for (int j = 0; j < Trail::kRingPoints; ++j)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(0, trail.RingNormal(trail.GetHead(), j)[k]) << j;
}

}  // namespace
