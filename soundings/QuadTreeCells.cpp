// ZEB_QuadTree: base cells, kept four to a block: their centres, their
// neighbours, their rows, and the rows of every level.
#include "soundings/ZEB_QuadTree.h"

#include <cmath>

#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"
#include "soundings/ZEB_Data.h"

using namespace QuadDirections;

// A cell's centre: its parent's moved by half a cell toward its quadrant,
// but for the tree's first cell, which keeps the one it was made with as
// the levels above keep theirs (the last bits may differ).
void ZEB_QuadTree::CellCentre(uint32_t id, double& cx, double& cy) const
{
    const QuadNode* parent = CellParent(id);
    if (id == originCell || !parent) {
        cx = originX;
        cy = originY;
        return;
    }
    const double h = halfSizes[0];
    cx = parent->cx + QuadrantSign[id & 3][0] * h;
    cy = parent->cy + QuadrantSign[id & 3][1] * h;
}

// Whether the cell's half-open square holds the point.
bool ZEB_QuadTree::CellContains(uint32_t id, double x, double y) const
{
    double cx, cy;
    CellCentre(id, cx, cy);
    const double h = halfSizes[0];
    return cx - h <= x && x < cx + h && cy - h <= y && y < cy + h;
}

// The next cell of the cell's row (the same cy, greater cx); 0 at its end.
uint32_t ZEB_QuadTree::NextCellInRow(uint32_t id) const { return Cell(id)->nextInRow; }

uint32_t ZEB_QuadTree::StructuralPredecessor(uint32_t id) const
{
    constexpr int MostNodes = 64;
    const int q = int(id & 3);
    const bool north = q == QuadNode::NE || q == QuadNode::NW;
    const int westward = north ? QuadNode::NW : QuadNode::SW;
    const int eastward = north ? QuadNode::NE : QuadNode::SE;
    const QuadCellBlock* block = cells.At(id >> 2);
    if (q == eastward && block->cells[westward].IsPresent()) return (id & ~3u) | uint32_t(westward);
    const QuadNode* parent = Up(block->parent);
    if (!parent) return 0;
    int steps = 0;
    for (const QuadNode* n = Up(parent->prevInRow); n && steps < MostNodes; n = Up(n->prevInRow), ++steps) {
        const uint32_t other = n->children[0];
        if (!other) continue;
        const QuadCellBlock* b = cells.At(other);
        if (b->cells[eastward].IsPresent()) return other * 4 + uint32_t(eastward);
        if (b->cells[westward].IsPresent()) return other * 4 + uint32_t(westward);
    }
    return 0;
}

// A row of a level, new at the end of its rows.
QuadRow* ZEB_QuadTree::NewRow(QuadLevel* level, double cy)
{
    auto* row = new QuadRow;
    row->first.tree = this;
    row->prev = level->lastRow;
    if (level->lastRow) level->lastRow->next = row;
    else level->rows = row;
    level->lastRow = row;
    level->rowByCy.Insert(cy, row);
    return row;
}

// Removes an emptied row from its level.
void ZEB_QuadTree::DropRow(QuadLevel* level, QuadRow* row, double cy)
{
    if (row->prev) row->prev->next = row->next;
    else level->rows = row->next;
    if (row->next) row->next->prev = row->prev;
    else level->lastRow = row->prev;
    if (drawCursor == row) drawCursor = row->next;
    level->rowByCy.Erase(cy);
    delete row;
}

// Puts a new cell into the row of its cy at its place by cx; a new cy
// starts a row at the end of the level's rows.  The nearest cell west in
// its parent's row is usually its place, and then neither the row nor a
// walk along it is needed; else the row is looked up and walked.
void ZEB_QuadTree::AddCellToRow(uint32_t id)
{
    QuadLevel* level = levelByNumber[1];
    double cx, cy, wx, wy;
    CellCentre(id, cx, cy);
    uint32_t before = 0;  // the cell to follow, or none for the first place
    if (const uint32_t west = StructuralPredecessor(id)) {
        CellCentre(west, wx, wy);
        const uint32_t after = Cell(west)->nextInRow;
        double ax = HUGE_VAL, ay;
        if (after) CellCentre(after, ax, ay);
        if (wy == cy && wx < cx && ax > cx) before = west;
    }
    QuadRow* row = nullptr;
    if (!before) {
        row = level->rowByCy.Find(cy);
        if (!row) {
            NewRow(level, cy)->first.cell = id;
            ++level->nodes;
            return;
        }
        uint32_t n = row->first.cell;
        double nx, ny;
        CellCentre(n, nx, ny);
        if (nx < cx) {
            for (;;) {
                const uint32_t next = Cell(n)->nextInRow;
                if (!next) break;
                double x, y;
                CellCentre(next, x, y);
                if (x > cx) break;
                n = next;
            }
            before = n;
        }
    }
    QuadCell* cell = Cell(id);
    if (before) {
        cell->nextInRow = Cell(before)->nextInRow;
        Cell(before)->nextInRow = id;
    } else {
        cell->nextInRow = row->first.cell;
        row->first.cell = id;
    }
    ++level->nodes;
}

// Takes a cell that is about to go out of its row; a row left empty leaves
// its level.
void ZEB_QuadTree::UnlinkCellFromRow(uint32_t id)
{
    QuadLevel* level = levelByNumber[1];
    double cx, cy;
    CellCentre(id, cx, cy);
    QuadRow* row = level->rowByCy.Find(cy);
    if (!row) return;
    QuadCell* cell = Cell(id);
    if (row->first.cell == id) {
        row->first.cell = cell->nextInRow;
    } else {
        uint32_t before = StructuralPredecessor(id);
        if (!before || Cell(before)->nextInRow != id) {
            before = row->first.cell;
            while (before && Cell(before)->nextInRow != id) before = Cell(before)->nextInRow;
            if (!before) return;  // not in this row
        }
        Cell(before)->nextInRow = cell->nextInRow;
    }
    cell->nextInRow = 0;
    --level->nodes;
    if (!row->first.cell) DropRow(level, row, cy);
}

// Returns the cell at a quadrant of a level-2 node, making it (and the
// node's block) when missing; 0 when the tree is full.
uint32_t ZEB_QuadTree::MakeCell(QuadNode* node, int quadrant)
{
    if (const uint32_t id = CellAt(node, quadrant)) return id;
    if (NodeCount() >= nodeBudget) return 0;
    uint32_t block = node->children[0];
    if (!block) {
        block = cells.New();
        if (!block) return 0;
        cells.At(block)->parent = Link(node);
        node->children[0] = block;
    }
    QuadCell& cell = cells.At(block)->cells[quadrant];
    cell = QuadCell();
    cell.kind = QuadCell::Present;
    ++cellCount;
    const uint32_t id = block * 4 + uint32_t(quadrant);
    AddCellToRow(id);
    return id;
}
