// GutmLod: the level-of-detail drawing of a GUTM grid.  It works out which
// part of the grid the view can see (the footprint where the view volume
// meets the grid's plane), splits it into a near region drawn at a fine node
// step and a far region at a coarse one, adds the full-resolution patch under
// the viewer, and refines the footprint progressively in bands of ten rows.
// A highres mode draws a full-resolution window around the viewer instead.
//
// The unit emits geometry only through GutmStripSink::DrawStrip, one strip of
// quads between two rows, so the choice of what to draw is testable without
// OpenGL; the scene object Gutm supplies the sink that draws.
#ifndef KV_GEODATA_GUTMLOD_H
#define KV_GEODATA_GUTMLOD_H

#include <cstdint>
#include <vector>

#include "core/DrawContext.h"

class GutmGrid;

// The view the level of detail plans with: the window's view volume.
using GutmLodView = ViewGeometry;

class GutmStripSink {
public:
    virtual ~GutmStripSink() = default;
    // One strip between row and row + step over columns [c0, c1) at the
    // given step (the sink clips row + step to the last row).
    virtual void DrawStrip(int row, int c0, int c1, int step) = 0;
};

class GutmLod {
public:
    struct Point { float x, y; };
    struct Edge {
        int start = 0, end = 0, dir = 1;
        float slope = 0.0f, intercept = 0.0f;
    };

    // Node steps of the interactive pass for a cell of pix cells per pixel.
    static int NearStep(double pix, float factor, double hint);
    static int FarStep(int nearStep, float factor);

    // One interactive draw.  position is the grid object's pose position
    // (world), hint the interactivity hint.
    void DrawInteractive(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                         const double position[3], float factor, double hint, bool highRes);

    // One progressive step for eye (0 left, 1 right, 2 mono); the band only
    // advances for the dominant eye or mono.  Answers true when done.
    bool DrawProgressive(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                         const double position[3], int eye, int dominantEye, double hint, bool highRes);

    // Node step of the progressive pass over rows [r0, r1] of the current
    // region: the largest power of two at which a cell still covers no more
    // than a pixel at the point of those rows nearest the eye (the view's
    // pixel size grows with depth from the near plane to the far one).
    // Finer steps would put several nodes into one pixel and draw the same
    // picture at many times the cost.  1 when the view gives no depth to
    // scale by, or when everyNode is set.
    int PixelStep(const GutmGrid& grid, const GutmLodView& view, const double position[3], int r0, int r1) const;

    // Full detail draws every node of the footprint, as before the pixel
    // step: the benchmarks and the picture tests compare the two.  Set from
    // the environment (KV_TERRAIN_EVERY_NODE=1) when the object is made.
    bool everyNode = EveryNodeFromEnvironment();
    static bool EveryNodeFromEnvironment();

    // Starts the progressive pass over.
    void Restart() {
        progressRow = 0;
        for (auto& strips : bandStrips) strips.clear();
    }

    // Footprint of the view on the plane z = position[2], in grid cells.
    // Answers false (the quads keep their contents) when nothing of the grid
    // can be visible.
    bool ComputeFootprint(const GutmGrid& grid, const GutmLodView& view, const double position[3],
                          float factor, double hint);
    void SetupRegion(int k);
    void DrawRegion(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                    const double position[3], int k, int step, int fromRow, int toRow);
    void DrawHighRes(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                     const double position[3], float factor);
    bool HighResProgressive(const GutmGrid& grid, GutmStripSink& sink, int eye, int dominantEye);

    // State, public for the tests.
    Point quads[3][4] = {};
    bool haveFootprint = false;
    int currentQuad = 0;
    int minRow = 0, maxRow = 0;
    Edge left, right;
    bool splitAllowed = false;
    bool eyePatchDrawn = false;
    int progressRow = 0;

    // A strip a progressive step drew.
    struct DrawnStrip { int row, c0, c1, step; };
    // What each eye's last progressive step drew (left, right, mono): a band
    // begins and ends with strips of its neighbours', which the front buffer
    // already holds and the next step therefore leaves out (a sixth of a
    // band's vertices).
    std::vector<DrawnStrip> bandStrips[3];

private:
    void EdgeSlope(int i, int j, float& slope, float& intercept) const;
    void AdvanceEdge(Edge& e);
};

#endif
