// QuadTreeStore: making and clearing a sounding quadtree's records, and the
// places of its base cells.
#include "soundings/QuadTreeStore.h"

#include <algorithm>

#include "soundings/QuadDirections.h"

using namespace QuadDirections;

// Sets a tree's limits and cell sizes, starts its nodes and cell aggregates, and answers where
// base cells lie, from their parent's centre. The node budget is mostNodes cut to whole chunks,
// less one: with chunks of 1024 records, 5000 would give 4095.
QuadTreeStore::QuadTreeStore(double cellSize, size_t mostNodes)
    : nodeBudget(std::min(std::max(mostNodes, QuadNodeArena::ChunkRecords), size_t(UINT32_MAX)) /
                     QuadNodeArena::ChunkRecords * QuadNodeArena::ChunkRecords -
                 1),
      arena(mostNodes), cells(mostNodes / 2 + QuadCellArena::ChunkBlocks)
{
    double h = cellSize / 2.0;
    // Entry level - 1 is half a node's width, so entry level is its full width: cells 2 wide give
    // 1, 2, 4.
    for (double& entry : halfSizes) {
        entry = h;
        h *= 2.0;
    }
}

void QuadTreeStore::Clear()
{
    // The walk reads cells and drops their handlers in blocks, so the arenas are cleared only
    // after it.
    for (QuadLevel* level = levels; level;) {
        for (QuadRow* row = level->rows; row;) {
            if (level->level == 1)
                for (uint32_t id = row->first.cell; id; id = NextCellInRow(id)) QuadCellAggregate::Drop(Cell(id)->Handler(), blocks);
            QuadRow* next = row->next;
            delete row;
            row = next;
        }
        QuadLevel* next = level->next;
        delete level;
        level = next;
    }
    levels = nullptr;
    for (QuadLevel*& entry : levelByNumber) entry = nullptr;
    root = nullptr;
    rootCell = originCell = 0;
    cellCount = 0;
    marked = 0;
    arena.Clear();
    cells.Clear();
    blocks.Clear();
}

QuadNode* QuadTreeStore::NewNode(uint8_t level)
{
    // Base cells count here too, though they take no record from arena.
    if (NodeCount() >= nodeBudget) return nullptr;
    QuadNode* node = arena.At(arena.New());
    if (!node) return nullptr;
    node->level = level;
    return node;
}

void QuadTreeStore::StartCell(QuadCell* cell, const ZEB_Data* record)
{
    // The centre is worked out only when the record needs a handler.
    if (QuadCellAggregate::StartInRecord(cell, record)) return;
    double cx, cy;
    CellCentre(cells.IdOf(cell), cx, cy);
    QuadCellAggregate::StartHandler(cell, record, cx, cy, blocks);
}

void QuadTreeStore::CellCentre(uint32_t id, double& cx, double& cy) const
{
    const QuadNode* parent = CellParent(id);
    // Rows are found by exact cy, so the first cell must keep answering the very centre it was
    // made with.
    if (id == originCell || !parent) {
        cx = originX;
        cy = originY;
        return;
    }
    const double h = halfSizes[0];
    cx = parent->cx + QuadrantSign[id & 3][0] * h;
    cy = parent->cy + QuadrantSign[id & 3][1] * h;
}

bool QuadTreeStore::CellContains(uint32_t id, double x, double y) const
{
    double cx, cy;
    CellCentre(id, cx, cy);
    const double h = halfSizes[0];
    return cx - h <= x && x < cx + h && cy - h <= y && y < cy + h;
}

bool QuadTreeStore::TopContains(double x, double y) const
{
    // A root takes precedence; rootCell counts only without one.
    if (root) return Contains(root, x, y);
    return rootCell && CellContains(rootCell, x, y);
}
