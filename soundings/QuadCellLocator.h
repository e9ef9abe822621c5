// QuadCellLocator: finds the base cell of a sounding in a sounding
// quadtree, starting from the cell of the last one, and makes the cell (and
// the path to it, and levels above the root) when missing.  Soundings come in
// runs within one cell, so the last cell is tried first, inline, by its
// bounds; a sounding outside it is looked for among its neighbours, then,
// once soundings have come far from one another, through the index of the
// level-2 nodes by their place (QuadNodeIndex), else by a climb from the
// last cell.  A batch's gridder may tell the locator of the soundings to
// come (Foresee) so that their memory is on its way before they arrive.
#ifndef KV_SOUNDINGS_QUADCELLLOCATOR_H
#define KV_SOUNDINGS_QUADCELLLOCATOR_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "soundings/QuadCell.h"
#include "soundings/QuadForesight.h"
#include "soundings/QuadNode.h"
#include "soundings/QuadNodeIndex.h"

class QuadTreeGrowth;
class QuadTreeStore;

class QuadCellLocator {
public:
    // A locator in store, growing it through growth, with the index of
    // level-2 nodes parents, for base cells cellSize wide.
    QuadCellLocator(QuadTreeStore& store, QuadTreeGrowth& growth, QuadNodeIndex& parents, double cellSize);

    // The record of the cell whose square holds (x, y), made when missing,
    // which becomes the last cell; none, with the tree as it was, for
    // non-finite coordinates, beyond the 255 levels the tree can hold, or
    // where new nodes are needed and the tree has no more.  A coordinate
    // that is not a number fails every comparison here and takes the full
    // path.
    QuadCell* Locate(double x, double y)
    {
        if (lastX0 <= x && x < lastX1 && lastY0 <= y && y < lastY1) return lastCellRecord;
        return LocateElsewhere(x, y);
    }
    // The parent of the last cell (none for a lone cell).
    const QuadNode* LastParent() const { return lastParent; }

    // Told that a sounding at (x, y) will come ForeseeAhead locations from
    // now: the records its location will read (the index slot, the cell's
    // parent, its record, its handler and the handler's points) are asked
    // of the memory a step at a time, so that soundings in no particular
    // order wait for one another's misses together rather than in turn.
    // Changes nothing the locator answers.
    void Foresee(double x, double y)
    {
        // Only soundings that find their cells through the index of parents
        // wait for the memory (see IndexedParent); in ping order there is none.
        if (!parents.Started()) return;
        size_t at;
        bool away;
        if (foresight.Count(x, y, at, away)) ForeseeStages(at, x, y, away);
    }
    static constexpr size_t ForeseeAhead = QuadForesight::Ahead;

    // Makes cell the last cell (none for 0).
    void SetLastCell(uint32_t cell);
    // The cell from moved to to (a lone cell under a new level).
    void CellMoved(uint32_t from, uint32_t to)
    {
        if (lastCell == from) SetLastCell(to);
    }
    // The cell is about to go.
    void Forget(uint32_t cell)
    {
        if (lastCell == cell) SetLastCell(0);
    }

private:
    // Locate for a point outside the last cell's square.
    QuadCell* LocateElsewhere(double x, double y);
    void SetLastCell(uint32_t cell, double cx, double cy, const QuadNode* parent);
    uint32_t NeighbourOf(uint32_t id, const QuadNode* parent, int direction, const QuadNode*& to) const;
    uint32_t NearLastCell(double x, double y, double& cx, double& cy, const QuadNode*& parent) const;
    QuadNode* IndexedParent(double x, double y);
    void ForeseeStages(size_t at, double x, double y, bool away);

    // The first point this many cells from the last cell makes the index.
    // Nearer (the next ping of a swath), the climb from the last cell meets
    // the point's path within a few levels, nodes the cache most likely
    // still has: a survey in ping order never makes the index.
    static constexpr double FarCells = 64.0;
    bool FarFromLast(double x, double y) const
    {
        return !(lastX0 - farWidth <= x && x < lastX1 + farWidth && lastY0 - farWidth <= y && y < lastY1 + farWidth);
    }

    // The last cell's square, empty while there is none.
    double lastX0 = HUGE_VAL, lastX1 = -HUGE_VAL, lastY0 = HUGE_VAL, lastY1 = -HUGE_VAL;
    QuadCell* lastCellRecord = nullptr;    // its record
    const QuadNode* lastParent = nullptr;  // its parent
    uint32_t lastCell = 0;                 // its number
    const double farWidth;                 // FarCells cells
    QuadTreeStore& store;
    QuadTreeGrowth& growth;
    QuadNodeIndex& parents;
    QuadForesight foresight;  // the soundings told of
};

#endif
