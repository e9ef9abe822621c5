// GUTM level of detail: steps, footprint, regions, bands and highres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geodata/GutmGrid.h"
#include "geodata/GutmLod.h"

namespace {

struct Strip { int row, c0, c1, step; };

struct RecordingSink : GutmStripSink {
    std::vector<Strip> strips;
    void DrawStrip(int row, int c0, int c1, int step) override { strips.push_back({row, c0, c1, step}); }
};

GutmGrid Flat(int cols, int rows, float cell, float h = 10.0f) {
    GutmGrid g;
    g.cols = cols;
    g.rows = rows;
    g.cellSize = cell;
    EXPECT_EQ(0, g.AllocateArrays());
    for (float& v : g.heights) v = h;
    g.maxHeight = h;
    g.minHeight = h;
    return g;
}

void SetCorner(GutmLodView& v, int i, double x, double y, double z) {
    v.corners[i][0] = x;
    v.corners[i][1] = y;
    v.corners[i][2] = z;
}

double Orientation(const double* p, const double* q, const double* r) {
    return p[0] * (q[1] - r[1]) + q[0] * (r[1] - p[1]) + r[0] * (p[1] - q[1]);
}

// A view from (x, y, z) straight down: near plane 1 below the eye, far plane
// 1000 below, half-widths growing with depth.
GutmLodView StraightDown(double x, double y, double z) {
    GutmLodView v;
    const double n = 1, f = 1000, nw = 0.5, fw = 500;
    // 0 BL near, 1 BL far, 2 TL near, 3 TL far, 4 BR near, 5 BR far, 6 TR near, 7 TR far
    SetCorner(v, 0, x - nw, y - nw, z - n);
    SetCorner(v, 1, x - fw, y - fw, z - f);
    SetCorner(v, 2, x - nw, y + nw, z - n);
    SetCorner(v, 3, x - fw, y + fw, z - f);
    SetCorner(v, 4, x + nw, y - nw, z - n);
    SetCorner(v, 5, x + fw, y - fw, z - f);
    SetCorner(v, 6, x + nw, y + nw, z - n);
    SetCorner(v, 7, x + fw, y + fw, z - f);
    v.determinantA = Orientation(v.corners[0], v.corners[1], v.corners[5]);
    v.determinantB = Orientation(v.corners[2], v.corners[6], v.corners[3]);
    v.eye[0] = x;
    v.eye[1] = y;
    v.eye[2] = z;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = 0;
    v.pitch = 90;
    v.pixelSize = 1;
    return v;
}

// A view from (x, y, z) looking along +y, 10 degrees down; the top of the
// view rises above the horizon, so the far side lies on the far plane.
GutmLodView TowardsHorizon(double x, double y, double z) {
    GutmLodView v;
    const double pitch = 10 * M_PI / 180;
    const double fwd[3] = {0, std::cos(pitch), -std::sin(pitch)};
    const double up[3] = {0, std::sin(pitch), std::cos(pitch)};
    const double halfAngle = 20 * M_PI / 180;
    auto corner = [&](int i, double sx, double sy, double dist) {
        double t = std::tan(halfAngle);
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = (k == 0 ? x : k == 1 ? y : z) + dist * (fwd[k] + sy * t * up[k]) + (k == 0 ? sx * t * dist : 0);
        SetCorner(v, i, p[0], p[1], p[2]);
    };
    const double n = 5, f = 20000;
    corner(0, -1, -1, n); corner(1, -1, -1, f);
    corner(2, -1, 1, n);  corner(3, -1, 1, f);
    corner(4, 1, -1, n);  corner(5, 1, -1, f);
    corner(6, 1, 1, n);   corner(7, 1, 1, f);
    v.determinantA = Orientation(v.corners[0], v.corners[1], v.corners[5]);
    v.determinantB = Orientation(v.corners[2], v.corners[6], v.corners[3]);
    v.eye[0] = x;
    v.eye[1] = y;
    v.eye[2] = z;
    v.position[0] = x;
    v.position[1] = y + 50;
    v.position[2] = 0;
    v.pitch = 10;
    v.heading = 0;
    v.pixelSize = 1;
    v.ratioB = 2100;
    return v;
}

}  // namespace

TEST(GutmLod, StepsFollowCellsPerPixelAndFactor) {
    EXPECT_EQ(12, GutmLod::NearStep(1.0, 1.0f, 0.5));
    EXPECT_EQ(102, GutmLod::FarStep(12, 1.0f));
    EXPECT_EQ(1, GutmLod::NearStep(0.1, 0.001f, 0.5));
    EXPECT_EQ(2, GutmLod::FarStep(1, 0.001f));
}

TEST(GutmLod, StraightDownIsOneNearRegion) {
    GutmGrid g = Flat(200, 200, 10.0f);
    GutmLod lod;
    const double pos[3] = {0, 0, 0};
    GutmLodView v = StraightDown(1000, 1000, 500);
    ASSERT_TRUE(lod.ComputeFootprint(g, v, pos, 1.0f, 0.5));
    EXPECT_FALSE(lod.splitAllowed);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(lod.quads[0][i].x, lod.quads[1][i].x);
        EXPECT_FLOAT_EQ(lod.quads[0][i].y, lod.quads[1][i].y);
    }
    // Half the far width at half the far depth: 250 m around (1000, 1000), in 10 m cells.
    lod.SetupRegion(0);
    EXPECT_EQ(75, lod.minRow);
    EXPECT_EQ(125, lod.maxRow);
}

TEST(GutmLod, StraightDownDrawsTheFootprintAtTheNearStep) {
    GutmGrid g = Flat(200, 200, 10.0f);
    GutmLod lod;
    RecordingSink sink;
    const double pos[3] = {0, 0, 0};
    GutmLodView v = StraightDown(1000, 1000, 500);
    lod.DrawInteractive(g, sink, v, pos, 0.001f, 0.5, false);
    ASSERT_FALSE(sink.strips.empty());
    int minRow = 1 << 30, maxRow = -1;
    for (const Strip& s : sink.strips) {
        EXPECT_GE(s.c0, 0);
        EXPECT_LE(s.c1, 200);
        minRow = std::min(minRow, s.row);
        maxRow = std::max(maxRow, s.row);
        if (s.step == 1) {
            EXPECT_LE(s.c0, 76);
            EXPECT_GE(s.c1, 125);
        }
    }
    EXPECT_GE(minRow, 74);
    EXPECT_LE(maxRow, 126);
    // No far region without a split.
    for (const Strip& s : sink.strips) EXPECT_EQ(1, s.step);
}

TEST(GutmLod, HorizonViewSplitsAtTheSplitDistance) {
    GutmGrid g = Flat(2000, 2000, 10.0f, 1.0f);
    GutmLod lod;
    const double pos[3] = {0, 0, 0};
    GutmLodView v = TowardsHorizon(10000, 1000, 100);
    ASSERT_TRUE(lod.ComputeFootprint(g, v, pos, 1.0f, 0.5));
    EXPECT_TRUE(lod.splitAllowed);
    // The far side lies where the plane crosses the far clipping plane.
    EXPECT_GT(lod.quads[0][0].y, 1000);
    // D = (2100 x 2.5 / 10 + 90 - 10) x (1 - 0.5) = 302.5 cells from the near side.
    const GutmLod::Point P2 = lod.quads[0][2], S1 = lod.quads[1][1];
    EXPECT_NEAR(302.5, std::hypot(S1.x - P2.x, S1.y - P2.y), 0.01);
    EXPECT_FLOAT_EQ(S1.x, lod.quads[2][2].x);
    EXPECT_FLOAT_EQ(lod.quads[0][0].y, lod.quads[2][0].y);

    RecordingSink sink;
    lod.DrawInteractive(g, sink, v, pos, 1.0f, 0.5, false);
    int nearStep = GutmLod::NearStep(0.1, 1.0f, 0.5);
    int farStep = GutmLod::FarStep(nearStep, 1.0f);
    bool sawNear = false, sawFar = false;
    for (const Strip& s : sink.strips) {
        sawNear |= s.step == nearStep;
        sawFar |= s.step == farStep;
        EXPECT_TRUE(s.step == 1 || s.step == nearStep || s.step == farStep) << s.step;
        EXPECT_LE(s.c1, 2000);
        EXPECT_GE(s.c0, 0);
    }
    EXPECT_TRUE(sawNear);
    EXPECT_TRUE(sawFar);
}

TEST(GutmLod, FarRegionOfFewRowsIsSkipped) {
    // Rows 0..150 with a far step of 102: 150 <= 153, not drawn.
    GutmLod lod;
    lod.quads[2][0] = {0, 150};
    lod.quads[2][1] = {100, 150.5f};
    lod.quads[2][2] = {100, 0};
    lod.quads[2][3] = {0, 0};
    lod.SetupRegion(2);
    EXPECT_EQ(150, lod.maxRow - lod.minRow);
    EXPECT_FALSE(lod.maxRow - lod.minRow > 1.5 * 102);
}

TEST(GutmLod, RegionColumnsFollowTheQuadEdges) {
    GutmGrid g = Flat(100, 100, 1.0f);
    GutmLod lod;
    RecordingSink sink;
    // A diamond around (50, 50).
    lod.quads[0][0] = {50, 80};
    lod.quads[0][1] = {80, 50};
    lod.quads[0][2] = {50, 20};
    lod.quads[0][3] = {20, 50};
    lod.SetupRegion(0);
    EXPECT_EQ(20, lod.minRow);
    EXPECT_EQ(80, lod.maxRow);
    GutmLodView v;
    v.position[0] = -1000;  // the eye patch is off the grid
    v.position[1] = -1000;
    const double pos[3] = {0, 0, 0};
    lod.DrawRegion(g, sink, v, pos, 0, 1, 0, -1);
    for (const Strip& s : sink.strips) {
        const int halfWidth = 30 - std::abs(s.row - 50);
        EXPECT_LE(s.c0, 50 - halfWidth + 1) << s.row;
        EXPECT_GE(s.c1, 50 + halfWidth) << s.row;
        EXPECT_GE(s.c0, 50 - halfWidth - 3) << s.row;
        EXPECT_LE(s.c1, 50 + halfWidth + 4) << s.row;
    }
    EXPECT_EQ(19, sink.strips.front().row);
    EXPECT_EQ(81, sink.strips.back().row);
}

TEST(GutmLod, EyePatchIsDrawnOnceAtFullResolution) {
    GutmGrid g = Flat(100, 100, 1.0f);
    GutmLod lod;
    RecordingSink sink;
    lod.quads[0][0] = {10, 20};
    lod.quads[0][1] = {20, 20};
    lod.quads[0][2] = {20, 10};
    lod.quads[0][3] = {10, 10};
    lod.SetupRegion(0);
    GutmLodView v;
    v.position[0] = 60.5;  // cell (60, 70), away from the region
    v.position[1] = 70.5;
    const double pos[3] = {0, 0, 0};
    lod.DrawRegion(g, sink, v, pos, 0, 4, 0, -1);
    int patch = 0;
    for (const Strip& s : sink.strips)
        if (s.row >= 67 && s.row < 73) {
            EXPECT_EQ(57, s.c0);
            EXPECT_EQ(64, s.c1);
            EXPECT_EQ(1, s.step);
            ++patch;
        }
    EXPECT_EQ(6, patch);
    EXPECT_TRUE(lod.eyePatchDrawn);
    sink.strips.clear();
    lod.SetupRegion(0);
    lod.DrawRegion(g, sink, v, pos, 0, 4, 0, -1);
    for (const Strip& s : sink.strips) EXPECT_LT(s.row, 67);
}

TEST(GutmLod, ProgressiveBandsAdvanceOnlyOnTheDominantEye) {
    GutmGrid g = Flat(200, 200, 10.0f);
    GutmLod lod;
    RecordingSink sink;
    const double pos[3] = {0, 0, 0};
    GutmLodView v = StraightDown(1000, 1000, 500);
    // Stereo, right eye dominant: the left eye draws but does not advance.
    EXPECT_FALSE(lod.DrawProgressive(g, sink, v, pos, 0, 1, 0.5, false));
    EXPECT_EQ(0, lod.progressRow);
    ASSERT_FALSE(sink.strips.empty());
    const std::vector<Strip> first = sink.strips;
    sink.strips.clear();
    EXPECT_FALSE(lod.DrawProgressive(g, sink, v, pos, 1, 1, 0.5, false));
    EXPECT_EQ(85, lod.progressRow);  // footprint rows from 75, ten at a time
    ASSERT_EQ(first.size(), sink.strips.size());
    for (const Strip& s : sink.strips) EXPECT_EQ(1, s.step);
    // Mono runs the bands up to the top of the footprint.
    int ticks = 1;
    while (!lod.DrawProgressive(g, sink, v, pos, 2, 1, 0.5, false) && ticks < 100) ++ticks;
    EXPECT_EQ(5, ticks);
    lod.Restart();
    EXPECT_EQ(0, lod.progressRow);
}

TEST(GutmLod, ProgressiveRunsDownwardsWhenFacingSouth) {
    GutmGrid g = Flat(200, 200, 10.0f);
    GutmLod lod;
    RecordingSink sink;
    const double pos[3] = {0, 0, 0};
    GutmLodView v = StraightDown(1000, 1000, 500);
    v.heading = 180;
    lod.DrawProgressive(g, sink, v, pos, 2, 1, 0.5, false);
    EXPECT_EQ(115, lod.progressRow);  // from the footprint's top row, 125 - 10
}

TEST(GutmLod, HighResWindowAroundTheViewer) {
    GutmGrid g = Flat(1000, 1000, 1.0f);
    g.highResWindow = 200;
    GutmLod lod;
    RecordingSink sink;
    GutmLodView v;
    v.pixelSize = 1;  // one cell per pixel
    v.position[0] = 500;
    v.position[1] = 500;
    const double pos[3] = {0, 0, 0};
    lod.DrawInteractive(g, sink, v, pos, 1.0f, 0.5, true);
    // w = 3.5, fine step 3, coarse 18, M = 198, centre 495: window 298..694.
    ASSERT_FALSE(sink.strips.empty());
    EXPECT_EQ(298, sink.strips[0].row);
    EXPECT_EQ(298, sink.strips[0].c0);
    EXPECT_EQ(695, sink.strips[0].c1);
    EXPECT_EQ(3, sink.strips[0].step);
    int fine = 0, coarse = 0;
    for (const Strip& s : sink.strips) {
        if (s.step == 3) ++fine;
        else if (s.step == 18) ++coarse;
        else ADD_FAILURE() << s.step;
    }
    EXPECT_EQ((694 - 298 + 2) / 3, fine);
    EXPECT_GT(coarse, 0);
}

// Steps far larger than the grid (cells tiny against a pixel) draw the grid
// once at its coarsest, in a bounded number of strips.
TEST(GutmLod, HighResWithHugeStepsStaysBounded) {
    GutmGrid g = Flat(100, 100, 1.0f);
    GutmLod lod;
    for (double pixel : {4e8, 1e9, 1e12, 1e300}) {
        RecordingSink sink;
        GutmLodView v;
        v.pixelSize = pixel;
        v.position[0] = 5e8;
        v.position[1] = -5e8;
        const double pos[3] = {0, 0, 0};
        lod.DrawInteractive(g, sink, v, pos, 1.0f, 0.5, true);
        EXPECT_LT(sink.strips.size(), 1000u) << pixel;
        for (const Strip& s : sink.strips) {
            EXPECT_GT(s.step, 0) << pixel;
            EXPECT_GE(s.row, 0) << pixel;
            EXPECT_LT(s.row, 100) << pixel;
        }
    }
}

TEST(GutmLod, HighResProgressiveCoversTheWholeWidth) {
    GutmGrid g = Flat(50, 25, 1.0f);
    GutmLod lod;
    RecordingSink sink;
    EXPECT_FALSE(lod.HighResProgressive(g, sink, 2, 1));
    EXPECT_EQ(10u, sink.strips.size());
    EXPECT_EQ(50, sink.strips[0].c1);
    EXPECT_FALSE(lod.HighResProgressive(g, sink, 2, 1));
    EXPECT_TRUE(lod.HighResProgressive(g, sink, 2, 1));
    EXPECT_EQ(24u, sink.strips.size());
}

TEST(GutmLod, FootprintStopsWhenNothingCanBeSeenAndKeepsTheQuads) {
    GutmGrid g = Flat(200, 200, 10.0f);
    GutmLod lod;
    const double below[3] = {0, 0, 0};
    GutmLodView v = StraightDown(1000, 1000, 500);
    ASSERT_TRUE(lod.ComputeFootprint(g, v, below, 1.0f, 0.5));
    const GutmLod::Point kept = lod.quads[0][0];
    // The grid's plane above the eye, every corner below it: nothing to see.
    const double above[3] = {0, 0, 800};
    EXPECT_FALSE(lod.ComputeFootprint(g, v, above, 1.0f, 0.5));
    EXPECT_FLOAT_EQ(kept.x, lod.quads[0][0].x);
    EXPECT_FLOAT_EQ(kept.y, lod.quads[0][0].y);
    // A fresh planner with nothing in view draws nothing.
    GutmLod fresh;
    RecordingSink sink;
    fresh.DrawInteractive(g, sink, v, above, 1.0f, 0.5, false);
    EXPECT_TRUE(sink.strips.empty());
    EXPECT_TRUE(fresh.DrawProgressive(g, sink, v, above, 2, 1, 0.5, false));
}

namespace {

// A view captured from the viewer (the demo seafloor's opening view, its
// centre of interest at the seafloor): the main window at scale 0.028 and a
// sub-window at four times that scale.  Corners, eye and position in scene
// metres.
struct CapturedView {
    const char* name;
    double pixelSize, ratioB, corners[8][3], eye[3];
};

const CapturedView kCaptured[] = {
    {"main window", 60.0699, 75000,
     {{-13651.2, -2707.91, 1251.06}, {-582255, 1.06956e+06, -703753}, {-3358.24, 25571.8, 9668.52},
      {-185975, 2.15833e+06, -379680}, {31506.6, -19144, 1251.06}, {1.15632e+06, 436771, -703752},
      {41799.5, 9135.67, 9668.52}, {1.5526e+06, 1.52554e+06, -379680}},
     {1511.53, -31301.7, 20051.1}},
    {"sub-window at four times the scale", 34.4612, 18750,
     {{9579.17, 10007.9, 987.765}, {-151623, 285009, -175263}, {12152.4, 17077.8, 3092.13},
      {-52552.8, 557202, -94245}, {21884.7, 5529.09, 987.765}, {322140, 112574, -175263},
      {24457.9, 12599, 3092.13}, {421210, 384766, -94244.9}},
     {13877.9, 2674.57, 5687.78}},
};

GutmLodView ViewFrom(const CapturedView& c) {
    GutmLodView v;
    v.pixelSize = c.pixelSize;
    v.ratioB = c.ratioB;
    for (int i = 0; i < 8; ++i) SetCorner(v, i, c.corners[i][0], c.corners[i][1], c.corners[i][2]);
    v.determinantA = Orientation(v.corners[0], v.corners[1], v.corners[5]);
    v.determinantB = Orientation(v.corners[2], v.corners[6], v.corners[3]);
    for (int k = 0; k < 3; ++k) v.eye[k] = c.eye[k];
    v.position[0] = 18000;
    v.position[1] = 14000;
    v.position[2] = 900;
    v.pitch = 50;
    v.heading = 20;
    return v;
}

// Whether p lies inside the view volume spanned by the eight corners: on
// the inner side of each of its six faces.
bool InsideVolume(const GutmLodView& v, const double p[3]) {
    static const int faces[6][3] = {{0, 1, 2}, {4, 6, 5}, {0, 4, 1}, {2, 3, 6}, {0, 2, 4}, {1, 5, 3}};
    double centre[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) centre[k] += v.corners[i][k] / 8;
    for (const auto& f : faces) {
        const double* a = v.corners[f[0]];
        const double* b = v.corners[f[1]];
        const double* c = v.corners[f[2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        auto side = [&](const double* q) {
            return n[0] * (q[0] - a[0]) + n[1] * (q[1] - a[1]) + n[2] * (q[2] - a[2]);
        };
        if (side(p) * side(centre) < 0) return false;
    }
    return true;
}

}  // namespace

// Every node of a flat grid that a window's view volume holds lies on a
// quad of some strip, for the main window and for a sub-window zoomed in
// four times (whose footprint is a small part of the grid).
TEST(GutmLod, StripsCoverWhatEachWindowSees) {
    GutmGrid g = Flat(720, 600, 50.0f, 1.0f);
    const double pos[3] = {0, 0, 900};
    for (const CapturedView& c : kCaptured) {
        SCOPED_TRACE(c.name);
        const GutmLodView v = ViewFrom(c);
        GutmLod lod;
        RecordingSink sink;
        lod.DrawInteractive(g, sink, v, pos, 1.0f, 0.5, false);
        ASSERT_FALSE(sink.strips.empty());
        std::vector<char> covered(size_t(g.rows) * g.cols, 0);
        for (const Strip& s : sink.strips) {
            const int r0 = std::max(s.row, 0), r1 = std::min(s.row + s.step, g.rows - 1);
            int last = s.c0;  // the last column the strip emits
            while (last + s.step < std::min(s.c1, g.cols)) last += s.step;
            for (int r = r0; r <= r1; ++r)
                for (int col = std::max(s.c0, 0); col <= last && col < g.cols; ++col) covered[size_t(r) * g.cols + col] = 1;
        }
        // The rim of the far rows and columns that a coarse step cannot
        // reach is left out: nodes are taken at multiples of the step.
        const int n = GutmLod::NearStep(v.pixelSize / g.cellSize, 1.0f, 0.5);
        int seen = 0, missed = 0;
        for (int r = 0; r < g.rows - 2 * n; ++r)
            for (int col = 0; col < g.cols - n; ++col) {
                const double p[3] = {col * 50.0, r * 50.0, 901.0};
                if (!InsideVolume(v, p)) continue;
                ++seen;
                if (!covered[size_t(r) * g.cols + col]) ++missed;
            }
        EXPECT_GT(seen, 1000);
        EXPECT_EQ(0, missed) << "of " << seen << " nodes in view";
    }
}

// Each band of the progressive pass begins and ends with strips its
// neighbours drew; a step leaves out those the step before drew for the same
// eye, and the pass still covers every quad it covered with them.
TEST(GutmLod, ProgressiveStepsLeaveOutTheStripsTheStepBeforeDrew) {
    using Quads = std::set<std::pair<int, int>>;
    auto cover = [](const std::vector<Strip>& strips) {
        Quads quads;
        for (const Strip& s : strips)
            for (int c = s.c0; c + 1 < s.c1; ++c) quads.insert({s.row, c});
        return quads;
    };
    // Strips of the pass for each eye drawn (mono: eye 2; stereo: left, then
    // the dominant right); remember := whether steps keep what they drew.
    auto pass = [](const GutmGrid& g, const GutmLodView& v, bool stereo, bool remember, RecordingSink sinks[2]) {
        GutmLod lod;
        const double pos[3] = {0, 0, 0};
        for (int ticks = 0; ticks < 100; ++ticks) {
            bool done = false;
            for (int i = 0; i < (stereo ? 2 : 1); ++i) {
                const int eye = stereo ? i : 2;
                if (!remember) lod.bandStrips[eye].clear();
                done = lod.DrawProgressive(g, sinks[i], v, pos, eye, 1, 0.5, false);
            }
            if (done) break;
        }
    };
    for (double heading : {0.0, 180.0}) {
        for (bool stereo : {false, true}) {
            GutmGrid g = Flat(200, 200, 10.0f);
            GutmLodView v = StraightDown(1000, 1000, 500);
            v.heading = heading;
            RecordingSink every[2], fresh[2];
            pass(g, v, stereo, false, every);
            pass(g, v, stereo, true, fresh);
            for (int i = 0; i < (stereo ? 2 : 1); ++i) {
                EXPECT_TRUE(cover(every[i].strips) == cover(fresh[i].strips)) << heading << " " << i;
                // Each row of the footprint once (the patch under the
                // viewer, seven columns wide, apart), where every band drew
                // some of its neighbours' rows again.
                std::map<int, int> times;
                for (const Strip& s : fresh[i].strips)
                    if (s.c1 - s.c0 > 7) ++times[s.row];
                for (const auto& row : times) EXPECT_EQ(1, row.second) << heading << " " << i << " row " << row.first;
                EXPECT_LE(fresh[i].strips.size() + 8, every[i].strips.size()) << heading << " " << i;
            }
        }
    }
}

// The progressive pass refines to the step at which a cell covers about a
// pixel where the rows are nearest the eye.  Straight down from 500 m onto
// heights of 10 m the window spans 490 m at the terrain's top: with w
// pixels across, a pixel is 490 / w metres.
TEST(GutmLod, PixelStepIsThePowerOfTwoOfCellsPerPixel) {
    GutmGrid g = Flat(2000, 2000, 1.0f);
    const double pos[3] = {0, 0, 0};
    struct Case { int widthPixels; bool everyNode; int step; };
    const Case cases[] = {
        {490, false, 1},   // a metre a pixel: every node
        {245, false, 2},   // 2 m a pixel
        {100, false, 4},   // 4.9 m
        {49, false, 8},    // 10 m
        {49, true, 1},     // every node asked for
        {0, false, 1},     // no pixel count: every node
    };
    for (const Case& c : cases) {
        GutmLodView v = StraightDown(1000, 1000, 500);
        v.widthPixels = c.widthPixels;
        GutmLod lod;
        lod.everyNode = c.everyNode;
        ASSERT_TRUE(lod.ComputeFootprint(g, v, pos, 0.0f, 0.5));
        lod.SetupRegion(0);
        EXPECT_EQ(c.step, lod.PixelStep(g, v, pos, 900, 1100)) << c.widthPixels << " " << c.everyNode;
    }
}

// Rows of each strip a pass drew, as [row, row + step] spans.
std::vector<std::pair<int, int>> Spans(const std::vector<Strip>& strips) {
    std::vector<std::pair<int, int>> spans;
    for (const Strip& s : strips)
        if (s.c1 - s.c0 > 7) spans.push_back({s.row, s.row + s.step});  // not the eye patch
    std::sort(spans.begin(), spans.end());
    return spans;
}

// At the pixel step the bands still meet without a gap between rows, in both
// directions and where the step grows with the distance from the eye, and
// the pass draws a fraction of the nodes the every-node pass does.
TEST(GutmLod, PixelStepBandsCoverTheFootprintWithoutGaps) {
    struct Case { const char* name; GutmLodView view; int minStep, maxStep; };
    GutmLodView down = StraightDown(1000, 1000, 500);
    down.widthPixels = 49;
    GutmLodView south = down;
    south.heading = 180;
    GutmLodView horizon = TowardsHorizon(1000, 10, 30);
    horizon.widthPixels = 200;
    const Case cases[] = {{"down", down, 8, 8}, {"south", south, 8, 8}, {"horizon", horizon, 1, 4}};
    GutmGrid g = Flat(2000, 2000, 1.0f);
    const double pos[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pass = [&](bool everyNode, int64_t& nodes) {
            GutmLod lod;
            lod.everyNode = everyNode;
            RecordingSink sink;
            int ticks = 0;
            while (!lod.DrawProgressive(g, sink, c.view, pos, 2, 1, 0.5, false) && ticks < 5000) ++ticks;
            EXPECT_LT(ticks, 5000);
            nodes = 0;
            for (const Strip& s : sink.strips) nodes += 2 * ((s.c1 - s.c0 + s.step - 1) / s.step);
            return sink.strips;
        };
        int64_t fine = 0, coarse = 0;
        const std::vector<Strip> every = pass(true, fine);
        const std::vector<Strip> stepped = pass(false, coarse);
        const auto spans = Spans(stepped);
        ASSERT_FALSE(spans.empty());
        int lowest = 1 << 30, highest = -1, minStep = 1 << 30, maxStep = 0;
        for (const Strip& s : stepped) {
            if (s.c1 - s.c0 <= 7) continue;
            minStep = std::min(minStep, s.step);
            maxStep = std::max(maxStep, s.step);
        }
        for (const auto& sp : Spans(every)) {
            lowest = std::min(lowest, sp.first);
            highest = std::max(highest, sp.second);
        }
        EXPECT_EQ(c.minStep, minStep);
        EXPECT_EQ(c.maxStep, maxStep);
        // Every row the every-node pass covered, but the last strip's worth
        // at the footprint's far edge, is covered at the pixel step too.
        int reached = spans.front().first;
        EXPECT_LE(reached, lowest + 1);
        for (const auto& sp : spans) {
            EXPECT_LE(sp.first, reached) << "gap below row " << sp.first;
            reached = std::max(reached, sp.second);
        }
        EXPECT_GE(reached, highest - maxStep);
        EXPECT_LT(coarse * 4, fine);
    }
}

// Seen from so far that a pixel spans many grid widths, the step stops at
// the largest power of two below the grid's larger side: the pass then
// draws no more than the grid's corners, and the step cannot grow without
// bound (past the range of an int) however far away the grid is.
TEST(GutmLod, PixelStepStopsBelowTheGridsWidth) {
    struct Case { int cols, rows; float cell; int step; };
    const Case cases[] = {{16, 8, 1.0f, 8}, {5, 3, 1.0f, 4}, {3, 9, 1.0f, 8}, {2, 2, 1.0f, 1}, {40, 40, 0.001f, 32}};
    const double pos[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) + " of " + std::to_string(c.cell));
        GutmGrid g = Flat(c.cols, c.rows, c.cell);
        GutmLodView v = StraightDown(c.cols * c.cell / 2.0, c.rows * c.cell / 2.0, 500);
        v.widthPixels = 1;  // some 245 m a pixel
        GutmLod lod;
        ASSERT_TRUE(lod.ComputeFootprint(g, v, pos, 0.0f, 0.5));
        lod.SetupRegion(0);
        EXPECT_EQ(lod.PixelStep(g, v, pos, 0, c.rows - 1), c.step);
    }
}
