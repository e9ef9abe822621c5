// GutmGrid: the node arrays of a GUTM terrain grid and the computations on
// them that need no scene: allocation, reading the node block that follows a
// GUTM file's header, normals, holes (fuse and restore) and the height query.
// The scene object Gutm owns one and adds the keyword file, drawing and
// commands around it.
#ifndef KV_GEODATA_GUTMGRID_H
#define KV_GEODATA_GUTMGRID_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/AdoptableArray.h"
#include "core/PackedNormal.h"

class GutmGrid {
public:
    // Shapes are the keyword indices of the GUTM keyword table.
    enum Shape { FullGrid = 6, Partial = 7 };

    // Largest grid we agree to allocate, in nodes (a 16384 x 16384 grid):
    // counts come from files and remote peers and must not size arbitrary
    // allocations.
    static const int64_t MaxNodes = int64_t(1) << 28;

    // Grids below this many nodes are not checked against the file before
    // allocation (CheckBlockFits).
    static const int64_t SmallGridNodes = int64_t(1) << 20;

    // FULLGRID node blocks of at least this many bytes in a file are read
    // on every core (TextNumberBlock); smaller ones, blocks the pieces do
    // not take, PARTIAL blocks and pipes are read serially.
    static constexpr size_t ParallelBlockBytes = size_t(1) << 18;

    // Answer of HeightAt where there is no terrain.
    static constexpr float NoHeight = -1e7f;

    int cols = 0;
    int rows = 0;
    float cellSize = 0.0f;
    int shape = Partial;
    bool useAlternateData = false;
    int highResWindow = 200;
    float maxHeight = -1e8f;
    float minHeight = 1e8f;

    // rows x cols, row-major; may be memory the grid adopted (AdoptHeights).
    AdoptableArray<float> heights;
    std::vector<float> data;        // rows x cols, only with useAlternateData
    std::vector<int32_t> rowFirst;  // first valid column of each row
    std::vector<int32_t> rowEnd;    // end column (exclusive) of each row
    // Vertical scale the normals are derived with (ComputeNormals).
    float normalScale = 1.0f;
    // One bit a node, set where Fuse or Restore has turned the height's sign
    // since the last ComputeNormals; empty while none has.  The normals stay
    // those of the heights as they were then, so that punching holes into
    // a grid leaves the shading of the terrain around them as it was.
    std::vector<uint64_t> signTurned;

    bool HasHeights() const { return !heights.empty() && cols > 0 && rows > 0; }
    float Height(int r, int c) const { return heights[size_t(r) * cols + c]; }
    float& Height(int r, int c) { return heights[size_t(r) * cols + c]; }
    const float* Row(int r) const { return &heights[size_t(r) * cols]; }

    // Unit normal of node (r, c) times 32767, the form GL_SHORT normal
    // arrays take: central differences of the heights around it at
    // normalScale; the border rows and columns take their inner neighbour's,
    // and grids too thin for differences point straight up.  Derived where
    // it is drawn rather than stored: three int16 a node would weigh more
    // than the heights themselves, and the arithmetic is a few operations
    // beside the renderer's cost of a vertex.
    std::array<int16_t, 3> Normal(int r, int c) const {
        if (rows < 3 || cols < 3) return {0, 0, 32767};
        r = std::min(std::max(r, 1), rows - 2);
        c = std::min(std::max(c, 1), cols - 2);
        const float v = normalScale;
        const float cs2 = cellSize * cellSize;
        float dx, dy;
        if (signTurned.empty()) {
            const float* up = Row(r - 1);
            const float* mid = Row(r);
            const float* down = Row(r + 1);
            dx = (mid[c - 1] - mid[c + 1]) * 0.5f * v;
            dy = (up[c] - down[c]) * 0.5f * v;
        } else {
            dx = (NormalHeight(r, c - 1) - NormalHeight(r, c + 1)) * 0.5f * v;
            dy = (NormalHeight(r - 1, c) - NormalHeight(r + 1, c)) * 0.5f * v;
        }
        const float len = std::sqrt(cs2 + dy * dy + dx * dx);
        // Missing heights (a conversion leaves them non-finite) point up.
        if (!(len > 0.0f && std::isfinite(len))) return {0, 0, 32767};
        return {PackUnit(dx / len), PackUnit(dy / len), PackUnit(cellSize / len)};
    }
    float Datum(int r, int c) const { return data[size_t(r) * cols + c]; }

    // Allocates heights, row ranges and (with useAlternateData) data for the
    // current rows and cols, every height 0 and every row range the
    // whole row.  Answers 0, or 1 after one of the "Can't allocate ..."
    // messages on the error stream (also for counts that are not positive or
    // exceed MaxNodes).
    int AllocateArrays();

    // Takes heights (rows x cols values, row-major, row 0 the southern) as
    // the grid's own without copying them, whatever memory they are in, and
    // allocates the other arrays around them as AllocateArrays does.
    // Answers 0, or 1 after AllocateArrays' messages; heights of another
    // count than the grid's nodes are refused the same way.
    int AdoptHeights(AdoptableArray<float>&& adopted);

    // What a block of heights held, counted while it is stored.
    struct HeightTally {
        int64_t finite = 0;
        int64_t nonFinite = 0;
    };

    // Stores a height read for node (r, c).  A value that is no finite
    // number (nan, inf) becomes a hole, height 0 (no terrain), and is
    // counted; a finite one widens maxHeight/minHeight.
    void StoreHeight(int r, int c, float value, HeightTally& tally);

    // Ends a block of heights from source (a file name or a client): with
    // non-finite values, says on the error stream how many became holes;
    // with no finite value at all the height range is 0..0.  Answers 1,
    // with a message, when every height was non-finite: such a grid is
    // refused rather than loaded as nothing.
    int FinishHeights(const HeightTally& tally, const std::string& source);

    // Whether the rest of the stream (from its current position) can hold
    // the node block of the current counts and shape: every number takes at
    // least one character and a separator.  Checked before AllocateArrays,
    // so that a short file never sizes a large allocation (grids of fewer
    // than SmallGridNodes pass).  Answers 0, or 1
    // with a message naming the file.  A stream whose size is unknown (a
    // pipe) passes.
    int CheckBlockFits(FILE* in, const std::string& fileName) const;

    // Reads the node block for the current shape from the stream's current
    // position (the line after the header).  Updates maxHeight/minHeight from
    // -1e8/1e8 through StoreHeight and FinishHeights.  Answers 0, or 1 with a message naming the file on the
    // error stream: for a block that ends early (end of file or a token that
    // is no number) and for a row range outside the row or reversed.  Needs
    // allocated arrays.
    int ReadNodeData(FILE* in, const std::string& fileName);

    // The rest of a regular file from the stream's current position into
    // text (size bytes; at := that position), when it is at least minimum
    // bytes, in slices on every core; the stream's position is left alone.
    // False for a pipe, a short rest, too little memory or a read error.
    static bool ReadFileText(FILE* in, size_t minimum, std::unique_ptr<char[]>& text, size_t& size, long& at);

    // Makes Normal derive every normal from the heights as they are now,
    // times verticalScale; nothing is stored, so a new scale costs nothing.
    void ComputeNormals(float verticalScale) {
        normalScale = verticalScale;
        signTurned.clear();
    }

    // Punches holes (negates heights) where the nodes of a finer grid lie
    // over this one.  position/otherPosition are the two objects' current
    // pose positions.  Does nothing unless this grid's cells are larger.
    void Fuse(const GutmGrid& other, const double position[3], const double otherPosition[3]);

    // Turns every hole back into terrain.  Answers how many nodes changed.
    int64_t Restore();

    // Terrain height at scene position (x, y) for an object at position with
    // scale (0 counts as 1), interpolated on the cell's two triangles;
    // NoHeight outside the grid and over a hole (TouchesHole).
    float HeightAt(double x, double y, const double position[3], double scale) const;

    // Whether the height at (x, y) (as HeightAt takes it) would draw on a
    // hole: a node of its cell that weighs in the interpolation is not above
    // 0.  False outside the grid.
    bool TouchesHole(double x, double y, const double position[3]) const;

    // Area of the grid in square kilometres, as the object information shows.
    double AreaSqKm() const { return double(cols - 1) * (rows - 1) * double(cellSize) * cellSize * 1e-6; }

private:
    // Height of node (r, c) as the normals see it: with the sign it had at
    // the last ComputeNormals.
    float NormalHeight(int r, int c) const {
        const size_t i = size_t(r) * cols + c;
        const float h = heights[i];
        return (signTurned[i >> 6] >> (i & 63)) & 1 ? -h : h;
    }
    // Makes the sign bits (none until the first fuse or restore); false,
    // with a message, when there is no memory for them.
    bool ReadySignBits();
    // Notes that the height of node i has turned its sign (the bits ready).
    void TurnSign(size_t i);
    // AllocateArrays, with the heights allocated (zero) or kept as they are.
    int AllocateAround(bool allocateHeights);
    // A FULLGRID block read on every core; true when it was (the stream then
    // stands just past the block), false when the serial reader must read
    // it, the stream where it was.
    bool ReadFullGridInParallel(FILE* in, HeightTally& tally);
    // StoreHeight for every node of a whole grid of freshly read heights,
    // on every core.
    void StoreHeights(HeightTally& tally);
};

#endif
