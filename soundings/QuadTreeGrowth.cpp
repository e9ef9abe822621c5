// QuadTreeGrowth: new nodes below the root and new levels above it, and the
// links that tie a new node to its neighbours and into its row.
#include "soundings/QuadTreeGrowth.h"

#include <cmath>

#include "soundings/QuadCellViews.h"
#include "soundings/QuadDirections.h"
#include "soundings/QuadNodeIndex.h"
#include "soundings/QuadTreeStore.h"

using namespace QuadDirections;

// Returns the quadrant child of node, a node above level 2, creating and
// linking it when missing; none when the tree is full.
QuadNode* QuadTreeGrowth::MakeChild(QuadNode* node, int quadrant)
{
    if (QuadNode* child = store.Up(node->children[quadrant])) return child;
    QuadNode* child = store.NewNode(static_cast<uint8_t>(node->level - 1));
    if (!child) return nullptr;
    const double h = store.halfSizes[child->level - 1];
    child->cx = node->cx + QuadrantSign[quadrant][0] * h;
    child->cy = node->cy + QuadrantSign[quadrant][1] * h;
    child->parent = store.Link(node);
    node->children[quadrant] = store.Link(child);
    LinkNode(child, quadrant);
    if (child->level == 2) IndexParent(child);
    return child;
}

// Makes a lone base cell at (x, y) the tree, with level 1 holding it in one
// row; 0 when there is no room.
uint32_t QuadTreeGrowth::StartTree(double x, double y)
{
    if (!store.HasRoom(1)) return 0;
    const uint32_t block = store.cells.New();
    if (!block) return 0;
    QuadCell& cell = store.cells.At(block)->cells[0];
    cell.kind = QuadCell::Present;
    ++store.cellCount;
    store.rootCell = store.originCell = block * 4;
    store.originX = x;
    store.originY = y;
    auto* level = new QuadLevel;
    level->level = 1;
    store.levels = level;
    store.levelByNumber[1] = level;
    AddCellToRow(store.rootCell);
    return store.rootCell;
}

// Puts a level-2 node above the lone cell, toward (x, y): the cell moves to
// its quadrant of the block, which the new node owns.
void QuadTreeGrowth::GrowFromCell(double x, double y)
{
    QuadNode* top = store.NewNode(2);
    top->cx = store.originX;
    top->cy = store.originY;
    const int quadrant = GrowthStep(x, y, store.halfSizes[0], top->cx, top->cy);
    const uint32_t block = store.rootCell >> 2;
    QuadCellBlock* cellBlock = store.cells.At(block);
    const uint32_t moved = block * 4 + uint32_t(quadrant);
    if (moved != store.rootCell) {
        cellBlock->cells[quadrant] = cellBlock->cells[store.rootCell & 3];
        cellBlock->cells[store.rootCell & 3] = QuadCell();
        views.Move(store.rootCell, moved);
        store.levelByNumber[1]->rows->first.cell = moved;
        store.originCell = moved;
    }
    const QuadCell& cell = cellBlock->cells[quadrant];
    cellBlock->parent = store.Link(top);
    top->children[0] = block;
    top->value = cell.value;
    top->dirty = cell.dirty;
    const uint32_t was = store.rootCell;
    store.rootCell = 0;
    auto* level = new QuadLevel;
    level->level = 2;
    level->next = store.levels;
    store.levels = level;
    store.levelByNumber[2] = level;
    store.root = top;
    AddToRow(top);
    IndexParent(top);
    if (cellMoved) cellMoved(was, moved);
    views.RefreshAll();
}

// Adds levels above the root until (x, y) lies in its square; false, with
// the tree unchanged, when that would take more than 255 levels, sizes and
// centres that a double cannot hold, or more nodes than the tree has left
// (with a path down to a base cell too when withPath).  The growth is
// planned before any node is made, so a point the tree cannot reach leaves
// no levels behind.
bool QuadTreeGrowth::GrowRoot(double x, double y, bool withPath)
{
    int rounds = 0;
    const int top = store.TopLevel();
    {
        double cx = store.root ? store.root->cx : store.originX, cy = store.root ? store.root->cy : store.originY;
        int level = top;
        do {
            if (level == 255) return false;
            GrowthStep(x, y, store.halfSizes[level - 1], cx, cy);
            ++level;
            ++rounds;
            const double h = store.halfSizes[level - 1];
            if (!(h > 0.0) || !std::isfinite(store.halfSizes[level]) || !std::isfinite(cx - h) || !std::isfinite(cx + h) ||
                !std::isfinite(cy - h) || !std::isfinite(cy + h))
                return false;
        } while (!(cx - store.halfSizes[level - 1] <= x && x < cx + store.halfSizes[level - 1] &&
                   cy - store.halfSizes[level - 1] <= y && y < cy + store.halfSizes[level - 1]));
    }
    if (!store.HasRoom(size_t(rounds) + (withPath ? top + rounds - 1 : 0))) return false;
    if (!store.root) {
        GrowFromCell(x, y);
        --rounds;
    }
    for (; rounds > 0; --rounds) {
        const double h = store.halfSizes[store.root->level - 1];
        QuadNode* node = store.NewNode(static_cast<uint8_t>(store.root->level + 1));
        node->value = store.root->value;
        node->cx = store.root->cx;
        node->cy = store.root->cy;
        const int quadrant = GrowthStep(x, y, h, node->cx, node->cy);
        node->children[quadrant] = store.Link(store.root);
        store.root->parent = store.Link(node);
        auto* level = new QuadLevel;
        level->level = node->level;
        level->next = store.levels;
        store.levels = level;
        store.levelByNumber[node->level] = level;
        node->dirty = store.root->dirty;
        store.root = node;
        AddToRow(node);
    }
    return true;
}

// The node of the same level next to node (above level 1), the child at
// quadrant q of its parent, in a direction, found through the parent: a
// sibling, or a child of the parent's neighbour.  Every node's links are
// right when it is made, so this equals a lookup by position.
QuadNode* QuadTreeGrowth::Adjacent(const QuadNode* node, int q, int direction) const
{
    const QuadNode* parent = store.Up(node->parent);
    if (!parent) return nullptr;
    if (Sibling[direction][q] >= 0) return store.Up(parent->children[Sibling[direction][q]]);
    const QuadNode* beyond = store.Up(LinkToward(parent, direction));
    return beyond ? store.Up(beyond->children[Across[direction][q]]) : nullptr;
}

// Links a new node, its parent's child at quadrant, to its four neighbours
// (both ways) and into its row.
void QuadTreeGrowth::LinkNode(QuadNode* node, int quadrant)
{
    const uint32_t self = store.Link(node);
    if (QuadNode* n = Adjacent(node, quadrant, ToNorth)) node->north = store.Link(n), n->south = self;
    if (QuadNode* n = Adjacent(node, quadrant, ToEast)) node->east = store.Link(n), n->west = self;
    if (QuadNode* n = Adjacent(node, quadrant, ToSouth)) node->south = store.Link(n), n->north = self;
    if (QuadNode* n = Adjacent(node, quadrant, ToWest)) node->west = store.Link(n), n->east = self;
    AddToRow(node);
}

// Puts node (above level 1) into the row of its cy at its place by cx; a
// new cy starts a row at the end of the level's rows.  A west neighbour,
// or an east one with a predecessor, is the node's place, and then neither
// the row nor a walk along it is needed; else the row is looked up and
// walked.
void QuadTreeGrowth::AddToRow(QuadNode* node)
{
    QuadLevel* level = store.levelByNumber[node->level];
    QuadNode* before = nullptr;  // the node to follow, or none for the first place
    QuadNode* west = store.Up(node->west);
    const QuadNode* east = store.Up(node->east);
    if (west && west->cy == node->cy && west->cx < node->cx && (!west->nextInRow || store.Up(west->nextInRow)->cx > node->cx)) {
        before = west;
    } else if (east && east->cy == node->cy && east->cx > node->cx && east->prevInRow &&
               store.Up(east->prevInRow)->cx < node->cx) {
        before = store.Up(east->prevInRow);
    } else if (node->level == 2 && parents.Started()) {
        before = NearestWestParent(node);
    }
    QuadRow* row = nullptr;
    if (!before) {
        row = level->rowByCy.Find(node->cy);
        if (!row) {
            NewRow(level, node->cy)->first.node = node;
            ++level->nodes;
            return;
        }
        QuadNode* n = row->first.node;
        if (n->cx == node->cx) return;
        if (n->cx < node->cx) {
            while (n->nextInRow && store.Up(n->nextInRow)->cx <= node->cx) n = store.Up(n->nextInRow);
            if (n->cx == node->cx) return;
            before = n;
        }
    }
    QuadNode* after = before ? store.Up(before->nextInRow) : row->first.node;
    const uint32_t self = store.Link(node);
    node->prevInRow = store.Link(before);
    node->nextInRow = store.Link(after);
    if (after) after->prevInRow = self;
    if (before) before->nextInRow = self;
    else row->first.node = node;
    ++level->nodes;
}

// Removes node (above level 1) from its row; a row left empty leaves its
// level.
void QuadTreeGrowth::UnlinkFromRow(QuadNode* node)
{
    QuadLevel* level = store.levelByNumber[node->level];
    QuadRow* row = level->rowByCy.Find(node->cy);
    if (!row) return;
    if (node->prevInRow) store.Up(node->prevInRow)->nextInRow = node->nextInRow;
    else if (row->first.node == node) row->first.node = store.Up(node->nextInRow);
    else return;  // not in this row
    if (node->nextInRow) store.Up(node->nextInRow)->prevInRow = node->prevInRow;
    node->nextInRow = node->prevInRow = 0;
    --level->nodes;
    if (!row->first.node) DropRow(level, row, node->cy);
}

// Enters a new level-2 node once the index is in use.
void QuadTreeGrowth::IndexParent(const QuadNode* node)
{
    if (parents.Started()) parents.Insert(store.Link(node));
}

void QuadTreeGrowth::FreeNode(QuadNode* node)
{
    UnlinkFromRow(node);
    if (node->level == 2) parents.Erase(store.Link(node));
    store.arena.Free(store.Link(node));
}

// The node of the row of a level-2 node that comes right before it, when
// the index finds it within a few squares west: in no particular order,
// rows fill from everywhere at once, and the walk along a row from its
// start, a miss at every node, took a third of the gridding of 16 million
// soundings.  None when it is farther (the caller walks), or when its
// centre was worked out along another path to other last bits (a row of
// its own, as AddToRow keeps them).
QuadNode* QuadTreeGrowth::NearestWestParent(const QuadNode* node) const
{
    constexpr int MostSquares = 8;
    const double size = store.halfSizes[2];
    for (int k = 1; k <= MostSquares; ++k) {
        QuadNode* west = store.Up(parents.Find(node->cx - k * size, node->cy));
        if (!west) continue;
        if (west->level != 2 || west->cy != node->cy || !(west->cx < node->cx)) return nullptr;
        const QuadNode* after = store.Up(west->nextInRow);
        return !after || after->cx > node->cx ? west : nullptr;
    }
    return nullptr;
}
