// QuadTreeGrowth: the rows of every level, base cells' and nodes', and the
// base cells made and taken out of them.
#include "soundings/QuadTreeGrowth.h"

#include <cmath>

#include "soundings/QuadDrawCursor.h"
#include "soundings/QuadTreeStore.h"

// The cell that comes before a cell in its row, when it is the nearest
// present cell west in its block or in the blocks of the few nodes before
// its parent in their row; 0 when there is none that near.
uint32_t QuadTreeGrowth::StructuralPredecessor(uint32_t id) const
{
    constexpr int MostNodes = 64;
    const int q = int(id & 3);
    const bool north = q == QuadNode::NE || q == QuadNode::NW;
    const int westward = north ? QuadNode::NW : QuadNode::SW;
    const int eastward = north ? QuadNode::NE : QuadNode::SE;
    const QuadCellBlock* block = store.cells.At(id >> 2);
    if (q == eastward && block->cells[westward].IsPresent()) return (id & ~3u) | uint32_t(westward);
    const QuadNode* parent = store.Up(block->parent);
    if (!parent) return 0;
    int steps = 0;
    for (const QuadNode* n = store.Up(parent->prevInRow); n && steps < MostNodes; n = store.Up(n->prevInRow), ++steps) {
        const uint32_t other = n->children[0];
        if (!other) continue;
        const QuadCellBlock* b = store.cells.At(other);
        if (b->cells[eastward].IsPresent()) return other * 4 + uint32_t(eastward);
        if (b->cells[westward].IsPresent()) return other * 4 + uint32_t(westward);
    }
    return 0;
}

// A row of a level, new at the end of its rows.
QuadRow* QuadTreeGrowth::NewRow(QuadLevel* level, double cy)
{
    auto* row = new QuadRow;
    row->first.views = &views;
    row->prev = level->lastRow;
    if (level->lastRow) level->lastRow->next = row;
    else level->rows = row;
    level->lastRow = row;
    level->rowByCy.Insert(cy, row);
    return row;
}

// Removes an emptied row from its level.
void QuadTreeGrowth::DropRow(QuadLevel* level, QuadRow* row, double cy)
{
    if (row->prev) row->prev->next = row->next;
    else level->rows = row->next;
    if (row->next) row->next->prev = row->prev;
    else level->lastRow = row->prev;
    cursor.Dropped(row);
    level->rowByCy.Erase(cy);
    delete row;
}

// Puts a new cell into the row of its cy at its place by cx; a new cy
// starts a row at the end of the level's rows.  The nearest cell west in
// its parent's row is usually its place, and then neither the row nor a
// walk along it is needed; else the row is looked up and walked.
void QuadTreeGrowth::AddCellToRow(uint32_t id)
{
    QuadLevel* level = store.levelByNumber[1];
    double cx, cy, wx, wy;
    store.CellCentre(id, cx, cy);
    uint32_t before = 0;  // the cell to follow, or none for the first place
    if (const uint32_t west = StructuralPredecessor(id)) {
        store.CellCentre(west, wx, wy);
        const uint32_t after = store.Cell(west)->nextInRow;
        double ax = HUGE_VAL, ay;
        if (after) store.CellCentre(after, ax, ay);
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
        store.CellCentre(n, nx, ny);
        if (nx < cx) {
            for (;;) {
                const uint32_t next = store.Cell(n)->nextInRow;
                if (!next) break;
                double x, y;
                store.CellCentre(next, x, y);
                if (x > cx) break;
                n = next;
            }
            before = n;
        }
    }
    QuadCell* cell = store.Cell(id);
    if (before) {
        cell->nextInRow = store.Cell(before)->nextInRow;
        store.Cell(before)->nextInRow = id;
    } else {
        cell->nextInRow = row->first.cell;
        row->first.cell = id;
    }
    ++level->nodes;
}

// Takes a cell that is about to go out of its row; a row left empty leaves
// its level.
void QuadTreeGrowth::UnlinkCellFromRow(uint32_t id)
{
    QuadLevel* level = store.levelByNumber[1];
    double cx, cy;
    store.CellCentre(id, cx, cy);
    QuadRow* row = level->rowByCy.Find(cy);
    if (!row) return;
    QuadCell* cell = store.Cell(id);
    if (row->first.cell == id) {
        row->first.cell = cell->nextInRow;
    } else {
        uint32_t before = StructuralPredecessor(id);
        if (!before || store.Cell(before)->nextInRow != id) {
            before = row->first.cell;
            while (before && store.Cell(before)->nextInRow != id) before = store.Cell(before)->nextInRow;
            if (!before) return;  // not in this row
        }
        store.Cell(before)->nextInRow = cell->nextInRow;
    }
    cell->nextInRow = 0;
    --level->nodes;
    if (!row->first.cell) DropRow(level, row, cy);
}

// Returns the cell at a quadrant of a level-2 node, making it (and the
// node's block) when missing; 0 when the tree is full.
uint32_t QuadTreeGrowth::MakeCell(QuadNode* node, int quadrant)
{
    if (const uint32_t id = store.CellAt(node, quadrant)) return id;
    if (store.NodeCount() >= store.nodeBudget) return 0;
    uint32_t block = node->children[0];
    if (!block) {
        block = store.cells.New();
        if (!block) return 0;
        store.cells.At(block)->parent = store.Link(node);
        node->children[0] = block;
    }
    QuadCell& cell = store.cells.At(block)->cells[quadrant];
    cell = QuadCell();
    cell.kind = QuadCell::Present;
    ++store.cellCount;
    const uint32_t id = block * 4 + uint32_t(quadrant);
    AddCellToRow(id);
    return id;
}
