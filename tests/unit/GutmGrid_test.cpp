// GUTM node arrays: node blocks, normals, holes and the height query.
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "geodata/GutmGrid.h"

namespace {

// A stream holding text, positioned at its start.
GutmGrid Grid(int cols, int rows, float cell, int shape = GutmGrid::FullGrid, bool alt = false) {
    GutmGrid g;
    g.cols = cols;
    g.rows = rows;
    g.cellSize = cell;
    g.shape = shape;
    g.useAlternateData = alt;
    EXPECT_EQ(0, g.AllocateArrays());
    return g;
}

int ReadText(GutmGrid& g, const std::string& text) {
    FILE* f = StreamOf(text);
    int r = g.ReadNodeData(f, "test.gutm");
    std::fclose(f);
    return r;
}

}  // namespace

TEST(GutmGrid, FullGridReadsRowsFromColumnZero) {
    GutmGrid g = Grid(3, 2, 10.0f);
    ASSERT_EQ(0, ReadText(g, "1 2 3\n4 5 +6e0\n"));
    EXPECT_FLOAT_EQ(1, g.Height(0, 0));
    EXPECT_FLOAT_EQ(3, g.Height(0, 2));
    EXPECT_FLOAT_EQ(4, g.Height(1, 0));
    EXPECT_FLOAT_EQ(6, g.Height(1, 2));
    EXPECT_FLOAT_EQ(6, g.maxHeight);
    EXPECT_FLOAT_EQ(1, g.minHeight);
}

TEST(GutmGrid, PartialRowKeepsZerosOutsideItsRange) {
    GutmGrid g = Grid(6, 2, 10.0f, GutmGrid::Partial);
    ASSERT_EQ(0, ReadText(g, "2 4 5.0 6.0\n0 6 1 1 1 1 1 1\n"));
    const float expect[6] = {0, 0, 5, 6, 0, 0};
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(expect[c], g.Height(0, c)) << c;
    EXPECT_EQ(2, g.rowFirst[0]);
    EXPECT_EQ(4, g.rowEnd[0]);
    EXPECT_EQ(0, g.rowFirst[1]);
    EXPECT_EQ(6, g.rowEnd[1]);
}

TEST(GutmGrid, AlternateDataComesInPairs) {
    GutmGrid g = Grid(3, 1, 1.0f, GutmGrid::Partial, true);
    ASSERT_EQ(0, ReadText(g, "0 2 10 0.5 20 0.7\n"));
    EXPECT_FLOAT_EQ(10, g.Height(0, 0));
    EXPECT_FLOAT_EQ(20, g.Height(0, 1));
    EXPECT_FLOAT_EQ(0.5f, g.Datum(0, 0));
    EXPECT_FLOAT_EQ(0.7f, g.Datum(0, 1));
    EXPECT_FLOAT_EQ(0, g.Height(0, 2));
}

TEST(GutmGrid, NonFiniteHeightsAreHolesAndLeaveTheRangeToFiniteOnes) {
    struct Case {
        const char* text;
        int answer;
        float lowest, highest;
    } cases[] = {
        {"100 nan 300\n400 inf -inf\n", 0, 100, 400},
        {"NaN -5 Infinity\n2 -INF 7\n", 0, -5, 7},
        {"nan nan nan\ninf -inf nan\n", 1, 0, 0},
        {"1 2 3\n4 5 6\n", 0, 1, 6},
    };
    for (const Case& c : cases) {
        GutmGrid g = Grid(3, 2, 10.0f);
        EXPECT_EQ(c.answer, ReadText(g, c.text)) << c.text;
        EXPECT_FLOAT_EQ(c.lowest, g.minHeight) << c.text;
        EXPECT_FLOAT_EQ(c.highest, g.maxHeight) << c.text;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 3; ++col) EXPECT_TRUE(std::isfinite(g.Height(r, col))) << c.text;
    }
    GutmGrid g = Grid(3, 2, 10.0f);
    ASSERT_EQ(0, ReadText(g, "100 nan 300\n400 inf -inf\n"));
    EXPECT_FLOAT_EQ(0, g.Height(0, 1));  // no terrain: a hole
    EXPECT_FLOAT_EQ(0, g.Height(1, 1));
}

TEST(GutmGrid, PartialGridWithoutHeightsHasAnEmptyRange) {
    GutmGrid g = Grid(3, 2, 10.0f, GutmGrid::Partial);
    ASSERT_EQ(0, ReadText(g, "0 0\n1 1\n"));
    EXPECT_FLOAT_EQ(0, g.minHeight);
    EXPECT_FLOAT_EQ(0, g.maxHeight);
}

TEST(GutmGrid, ShortBlockIsRefused) {
    struct Case { int shape; bool alt; const char* text; const char* count; } cases[] = {
        {GutmGrid::FullGrid, false, "1 2 3 4", "after 4 values"},
        {GutmGrid::FullGrid, false, "1 2 3 4 x 9 9", "after 4 values"},
        {GutmGrid::Partial, false, "0 3 1 2 3\n0 3 4", "after 8 values"},
        {GutmGrid::Partial, false, "0 3 1 2 3\n0", "after 6 values"},
        {GutmGrid::Partial, true, "0 3 1 0.1 2 0.2 3\n", "after 7 values"},
    };
    for (const Case& c : cases) {
        GutmGrid g = Grid(3, 2, 1.0f, c.shape, c.alt);
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, ReadText(g, c.text)) << c.text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find(c.count)) << err;
        EXPECT_NE(std::string::npos, err.find("test.gutm")) << err;
    }
}

TEST(GutmGrid, RowRangeOutsideTheRowIsRefused) {
    for (const char* text : {"0 4 1 2 3 4\n", "-1 2 1 2 3\n", "3 4 1\n", "2 1\n"}) {
        GutmGrid g = Grid(3, 1, 1.0f, GutmGrid::Partial);
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, ReadText(g, text)) << text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find("Bad column range")) << err;
        EXPECT_NE(std::string::npos, err.find("test.gutm")) << err;
    }
}

TEST(GutmGrid, AllocationRefusesCountsThatCannotBeRight) {
    struct Case { int cols, rows; } cases[] = {{0, 5}, {5, -1}, {70000, 70000}};
    for (const Case& c : cases) {
        GutmGrid g;
        g.cols = c.cols;
        g.rows = c.rows;
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, g.AllocateArrays());
        EXPECT_EQ("Can't allocate Normals array! Buy more ram!\n", testing::internal::GetCapturedStderr());
        EXPECT_FALSE(g.HasHeights());
    }
}

TEST(GutmGrid, NormalsFromCentralDifferencesWithBordersCopied) {
    GutmGrid g = Grid(4, 3, 10.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) g.Height(r, c) = 10.0f * c;  // rising 1:1 towards +x
    g.ComputeNormals(1.0f);
    // dx = (h[c-1] - h[c+1]) / 2 = -10, len = sqrt(100 + 100).
    const int16_t expect = int16_t(0.70710678f * 32767.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const std::array<int16_t, 3> n = g.Normal(r, c);
            EXPECT_EQ(-expect, n[0]);
            EXPECT_EQ(0, n[1]);
            EXPECT_EQ(expect, n[2]);
        }
    // The vertical scale steepens the slope.
    g.ComputeNormals(0.0f);
    EXPECT_EQ(0, g.Normal(1, 1)[0]);
    EXPECT_EQ(32767, g.Normal(0, 3)[2]);
}

// Each node's normal on an uneven grid (heights c * c + 3 r, cells of 2 at
// vertical scale 1): interior nodes from their own central differences, the
// border rows and columns (corners included) from their inner neighbour, and
// a node beside a missing (non-finite) height straight up.
TEST(GutmGrid, NormalsOfEveryNodeOnAnUnevenGrid) {
    GutmGrid g = Grid(4, 4, 2.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g.Height(r, c) = float(c * c + 3 * r);
    g.ComputeNormals(1.0f);
    // (dx, dy) of the interior node each node takes: at column 1
    // dx = (0 - 4) / 2, at column 2 (1 - 9) / 2; dy = -3 everywhere.
    struct Case { int r, c; float dx, dy; } cases[] = {
        {1, 1, -2, -3}, {2, 1, -2, -3}, {1, 2, -4, -3}, {2, 2, -4, -3},
        {0, 0, -2, -3}, {0, 1, -2, -3}, {0, 2, -4, -3}, {0, 3, -4, -3},
        {3, 0, -2, -3}, {3, 3, -4, -3}, {1, 0, -2, -3}, {2, 3, -4, -3},
    };
    for (const Case& k : cases) {
        const float len = std::sqrt(4.0f + k.dy * k.dy + k.dx * k.dx);
        const std::array<int16_t, 3> n = g.Normal(k.r, k.c);
        EXPECT_EQ(int16_t(k.dx / len * 32767.0f), n[0]) << k.r << " " << k.c;
        EXPECT_EQ(int16_t(k.dy / len * 32767.0f), n[1]) << k.r << " " << k.c;
        EXPECT_EQ(int16_t(2.0f / len * 32767.0f), n[2]) << k.r << " " << k.c;
    }
    // Doubling the vertical scale doubles the differences.
    g.ComputeNormals(2.0f);
    const float len = std::sqrt(4.0f + 36.0f + 16.0f);
    EXPECT_EQ(int16_t(-4.0f / len * 32767.0f), g.Normal(0, 0)[0]);
    EXPECT_EQ(int16_t(2.0f / len * 32767.0f), g.Normal(3, 0)[2]);
    g.ComputeNormals(1.0f);
    g.Height(1, 3) = std::nanf("");
    EXPECT_EQ((std::array<int16_t, 3>{0, 0, 32767}), g.Normal(1, 2));
    EXPECT_EQ((std::array<int16_t, 3>{0, 0, 32767}), g.Normal(0, 3));  // takes (1, 2)'s
    EXPECT_NE(32767, g.Normal(2, 2)[2]);
}

// The sanitizers' allocator does not count its blocks as the C library's
// does, so the bytes a node are measured in the plain build only (a test
// that skipped there would count as a fault).
#if !defined(__SANITIZE_ADDRESS__)
// Bytes of heap a grid's arrays take, as the allocator counts them (large
// blocks are mapped, small ones in the arena).
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A large grid holds at most 7 bytes a node: the float height and nothing
// else a node (normals are derived), whether it allocates its heights or
// adopts them.
TEST(GutmGrid, LargeGridTakesNoMoreThanSevenBytesANode) {
    const int side = 2048;
    const size_t nodes = size_t(side) * side;
    const size_t before = HeapInUse();
    {
        GutmGrid g = Grid(side, side, 1.0f);
        const size_t used = HeapInUse() - before;
        // An allocator that did not count its blocks would show less than
        // the heights alone.
        ASSERT_GE(used, nodes * sizeof(float)) << "the allocator does not count its blocks";
        EXPECT_LE(used, nodes * 7) << double(used) / nodes << " bytes a node";
    }
    AdoptableArray<float> heights;
    heights.assign(nodes, 1.0f);
    const size_t withHeights = HeapInUse();
    GutmGrid adopter;
    adopter.cols = adopter.rows = side;
    ASSERT_EQ(0, adopter.AdoptHeights(std::move(heights)));
    EXPECT_LE(HeapInUse() - withHeights, nodes * 3) << "beside the adopted heights";
}
#endif

TEST(GutmGrid, ThinGridNormalsPointUp) {
    GutmGrid g = Grid(5, 1, 10.0f);
    g.ComputeNormals(1.0f);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(32767, g.Normal(0, c)[2]);
}

TEST(GutmGrid, HeightAtTable) {
    // h = 1 + column + 10 x row: a plane, which the triangles reproduce.
    GutmGrid g = Grid(3, 3, 10.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.Height(r, c) = 1.0f + c + 10.0f * r;
    const double P[3] = {100, 200, 5};
    struct Case { double x, y, scale; float expect; const char* what; } cases[] = {
        {110, 210, 2, (12 + 5) * 2, "on a node"},
        {115, 205, 2, (7.5f + 5) * 2, "inside a cell"},
        {115, 205, 0, 7.5f + 5, "scale 0 counts as 1"},
        {120, 210, 2, (13 + 5) * 2, "on the last column"},
        {105, 220, 2, (21.5f + 5) * 2, "on the last row"},
        {120, 220, 1, 23 + 5, "on the last corner"},
        {100, 200, 1, 1 + 5, "on the first corner"},
        {121, 210, 1, GutmGrid::NoHeight, "east of the grid"},
        {110, 221, 1, GutmGrid::NoHeight, "north of the grid"},
        {95, 210, 1, GutmGrid::NoHeight, "west, within one cell"},
        {110, 199, 1, GutmGrid::NoHeight, "south, within one cell"},
        {-1e30, 210, 1, GutmGrid::NoHeight, "far away"},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.expect, g.HeightAt(c.x, c.y, P, c.scale), 1e-4) << c.what;
}

TEST(GutmGrid, HeightAtPicksTheTriangleOfTheCell) {
    GutmGrid g = Grid(2, 2, 1.0f);
    g.Height(0, 0) = 1;
    g.Height(0, 1) = 2;
    g.Height(1, 0) = 3;
    g.Height(1, 1) = 10;
    const double P[3] = {0, 0, 0};
    EXPECT_NEAR(1.75, g.HeightAt(0.25, 0.25, P, 1), 1e-5);  // lower triangle
    EXPECT_NEAR(6.25, g.HeightAt(0.75, 0.75, P, 1), 1e-5);  // upper triangle
}

TEST(GutmGrid, FusePunchesHolesOnlyInTheCoarserGridAndRestoreUndoesThem) {
    GutmGrid coarse = Grid(5, 5, 100.0f);
    for (float& h : coarse.heights) h = 50;
    GutmGrid fine = Grid(11, 11, 10.0f);
    for (float& h : fine.heights) h = 7;
    const double P[3] = {0, 0, 0};
    const double Q[3] = {100.7, 100.2, 0};  // truncated to whole metres

    fine.Fuse(coarse, Q, P);  // the finer grid never gets holes
    for (float h : fine.heights) EXPECT_FLOAT_EQ(7, h);

    coarse.Fuse(fine, P, Q);
    int holes = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const bool under = (r == 1 || r == 2) && (c == 1 || c == 2);
            EXPECT_FLOAT_EQ(under ? -50.0f : 50.0f, coarse.Height(r, c)) << r << "," << c;
            holes += coarse.Height(r, c) < 0;
        }
    EXPECT_EQ(4, holes);
    // Fusing twice does not turn holes back.
    coarse.Fuse(fine, P, Q);
    EXPECT_FLOAT_EQ(-50, coarse.Height(1, 1));

    EXPECT_EQ(4, coarse.Restore());
    for (float h : coarse.heights) EXPECT_FLOAT_EQ(50, h);
    EXPECT_EQ(0, coarse.Restore());
}

// Holes a fuse punches leave the shading around them as it was: the normals
// stay those of the heights at the last ComputeNormals through fuse and
// restore (a hole written into the file, -10000000 here, included), and a
// new ComputeNormals takes the heights as they are then.
TEST(GutmGrid, NormalsKeepTheirHeightsThroughFuseAndRestore) {
    GutmGrid coarse = Grid(6, 6, 100.0f);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) coarse.Height(r, c) = float(40 + 7 * c + 3 * r * r);
    coarse.Height(4, 4) = -10000000.0f;
    coarse.ComputeNormals(1.0f);
    std::vector<std::array<int16_t, 3>> before;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) before.push_back(coarse.Normal(r, c));
    auto same = [&](const char* when) {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) EXPECT_EQ(before[size_t(r * 6 + c)], coarse.Normal(r, c)) << when << r << c;
    };
    GutmGrid fine = Grid(11, 11, 10.0f);
    for (float& h : fine.heights) h = 7;
    const double P[3] = {0, 0, 0};
    const double Q[3] = {100.7, 100.2, 0};
    coarse.Fuse(fine, P, Q);
    ASSERT_LT(coarse.Height(2, 2), 0.0f);
    same("fused ");
    coarse.Fuse(fine, P, Q);
    same("fused twice ");
    EXPECT_EQ(5, coarse.Restore());  // the four holes and the written one
    same("restored ");
    coarse.Fuse(fine, P, Q);
    coarse.ComputeNormals(1.0f);  // a new scale while fused: today's heights
    const float dx = (coarse.Height(2, 1) - coarse.Height(2, 3)) * 0.5f;
    const float dy = (coarse.Height(1, 2) - coarse.Height(3, 2)) * 0.5f;
    const float len = std::sqrt(10000.0f + dy * dy + dx * dx);
    EXPECT_EQ(int16_t(dx / len * 32767.0f), coarse.Normal(2, 2)[0]);
    EXPECT_EQ(int16_t(dy / len * 32767.0f), coarse.Normal(2, 2)[1]);
}

TEST(GutmGrid, FuseSkipsFineNodesThatAreNoTerrain) {
    GutmGrid coarse = Grid(3, 3, 100.0f);
    for (float& h : coarse.heights) h = 50;
    GutmGrid fine = Grid(1, 1, 10.0f);
    fine.Height(0, 0) = 0;
    const double P[3] = {0, 0, 0};
    const double Q[3] = {100, 100, 0};
    coarse.Fuse(fine, P, Q);
    EXPECT_FLOAT_EQ(50, coarse.Height(1, 1));
}

TEST(GutmGrid, AreaOfThreeByTwoTenMetreCells) {
    GutmGrid g;
    g.cols = 3;
    g.rows = 2;
    g.cellSize = 10;
    EXPECT_DOUBLE_EQ(0.0002, g.AreaSqKm());
}
