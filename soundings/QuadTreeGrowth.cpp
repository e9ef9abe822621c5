// ZEB_QuadTree: new nodes below the root and new levels above it, and the
// links that tie a new node to its neighbours and into its row.
#include "soundings/ZEB_QuadTree.h"

#include <cmath>
#include <memory>

#include "soundings/QuadDirections.h"
#include "soundings/ZEB_Data.h"

using namespace QuadDirections;

// Returns the quadrant child of node, a node above level 2, creating and
// linking it when missing; none when the tree is full.
QuadNode* ZEB_QuadTree::MakeChild(QuadNode* node, int quadrant)
{
    if (QuadNode* child = Up(node->children[quadrant])) return child;
    QuadNode* child = NewNode(static_cast<uint8_t>(node->level - 1));
    if (!child) return nullptr;
    const double h = halfSizes[child->level - 1];
    child->cx = node->cx + QuadrantSign[quadrant][0] * h;
    child->cy = node->cy + QuadrantSign[quadrant][1] * h;
    child->parent = Link(node);
    node->children[quadrant] = Link(child);
    LinkNode(child, quadrant);
    if (child->level == 2) IndexParent(child);
    return child;
}

// Makes a lone base cell at (x, y) the tree, with level 1 holding it in one
// row; 0 when there is no room.
uint32_t ZEB_QuadTree::StartTree(double x, double y)
{
    if (!HasRoom(1)) return 0;
    const uint32_t block = cells.New();
    if (!block) return 0;
    QuadCell& cell = cells.At(block)->cells[0];
    cell.kind = QuadCell::Present;
    ++cellCount;
    rootCell = originCell = block * 4;
    originX = x;
    originY = y;
    auto* level = new QuadLevel;
    level->level = 1;
    levels = level;
    levelByNumber[1] = level;
    AddCellToRow(rootCell);
    return rootCell;
}

// Puts a level-2 node above the lone cell, toward (x, y): the cell moves to
// its quadrant of the block, which the new node owns.
void ZEB_QuadTree::GrowFromCell(double x, double y)
{
    QuadNode* top = NewNode(2);
    top->cx = originX;
    top->cy = originY;
    const int quadrant = GrowthStep(x, y, halfSizes[0], top->cx, top->cy);
    const uint32_t block = rootCell >> 2;
    QuadCellBlock* cellBlock = cells.At(block);
    const uint32_t moved = block * 4 + uint32_t(quadrant);
    if (moved != rootCell) {
        cellBlock->cells[quadrant] = cellBlock->cells[rootCell & 3];
        cellBlock->cells[rootCell & 3] = QuadCell();
        auto view = views.find(rootCell);
        if (view != views.end()) {
            std::unique_ptr<QuadNode> kept = std::move(view->second);
            views.erase(view);
            views[moved] = std::move(kept);
        }
        levelByNumber[1]->rows->first.cell = moved;
        originCell = moved;
    }
    const QuadCell& cell = cellBlock->cells[quadrant];
    cellBlock->parent = Link(top);
    top->children[0] = block;
    top->value = cell.value;
    top->dirty = cell.dirty;
    const bool wasLast = lastCell == rootCell;
    rootCell = 0;
    auto* level = new QuadLevel;
    level->level = 2;
    level->next = levels;
    levels = level;
    levelByNumber[2] = level;
    root = top;
    AddToRow(top);
    IndexParent(top);
    if (wasLast) SetLastCell(moved);
    for (auto& entry : views) RefreshView(entry.first, entry.second.get());
}

// Adds levels above the root until (x, y) lies in its square; false, with
// the tree unchanged, when that would take more than 255 levels, sizes and
// centres that a double cannot hold, or more nodes than the tree has left
// (with a path down to a base cell too when withPath).  The growth is
// planned before any node is made, so a point the tree cannot reach leaves
// no levels behind.
bool ZEB_QuadTree::GrowRoot(double x, double y, bool withPath)
{
    int rounds = 0;
    const int top = TopLevel();
    {
        double cx = root ? root->cx : originX, cy = root ? root->cy : originY;
        int level = top;
        do {
            if (level == 255) return false;
            GrowthStep(x, y, halfSizes[level - 1], cx, cy);
            ++level;
            ++rounds;
            const double h = halfSizes[level - 1];
            if (!(h > 0.0) || !std::isfinite(halfSizes[level]) || !std::isfinite(cx - h) || !std::isfinite(cx + h) ||
                !std::isfinite(cy - h) || !std::isfinite(cy + h))
                return false;
        } while (!(cx - halfSizes[level - 1] <= x && x < cx + halfSizes[level - 1] &&
                   cy - halfSizes[level - 1] <= y && y < cy + halfSizes[level - 1]));
    }
    if (!HasRoom(size_t(rounds) + (withPath ? top + rounds - 1 : 0))) return false;
    if (!root) {
        GrowFromCell(x, y);
        --rounds;
    }
    for (; rounds > 0; --rounds) {
        const double h = halfSizes[root->level - 1];
        QuadNode* node = NewNode(static_cast<uint8_t>(root->level + 1));
        node->value = root->value;
        node->cx = root->cx;
        node->cy = root->cy;
        const int quadrant = GrowthStep(x, y, h, node->cx, node->cy);
        node->children[quadrant] = Link(root);
        root->parent = Link(node);
        auto* level = new QuadLevel;
        level->level = node->level;
        level->next = levels;
        levels = level;
        levelByNumber[node->level] = level;
        node->dirty = root->dirty;
        root = node;
        AddToRow(node);
    }
    return true;
}

// The node of the same level next to node (above level 1), the child at
// quadrant q of its parent, in a direction, found through the parent: a
// sibling, or a child of the parent's neighbour.  Every node's links are
// right when it is made, so this equals a lookup by position.
QuadNode* ZEB_QuadTree::Adjacent(const QuadNode* node, int q, int direction) const
{
    const QuadNode* parent = Up(node->parent);
    if (!parent) return nullptr;
    if (Sibling[direction][q] >= 0) return Up(parent->children[Sibling[direction][q]]);
    const QuadNode* beyond = Up(LinkToward(parent, direction));
    return beyond ? Up(beyond->children[Across[direction][q]]) : nullptr;
}

// Links a new node, its parent's child at quadrant, to its four neighbours
// (both ways) and into its row.
void ZEB_QuadTree::LinkNode(QuadNode* node, int quadrant)
{
    const uint32_t self = Link(node);
    if (QuadNode* n = Adjacent(node, quadrant, ToNorth)) node->north = Link(n), n->south = self;
    if (QuadNode* n = Adjacent(node, quadrant, ToEast)) node->east = Link(n), n->west = self;
    if (QuadNode* n = Adjacent(node, quadrant, ToSouth)) node->south = Link(n), n->north = self;
    if (QuadNode* n = Adjacent(node, quadrant, ToWest)) node->west = Link(n), n->east = self;
    AddToRow(node);
}

// Puts node (above level 1) into the row of its cy at its place by cx; a
// new cy starts a row at the end of the level's rows.  A west neighbour,
// or an east one with a predecessor, is the node's place, and then neither
// the row nor a walk along it is needed; else the row is looked up and
// walked.
void ZEB_QuadTree::AddToRow(QuadNode* node)
{
    QuadLevel* level = levelByNumber[node->level];
    QuadNode* before = nullptr;  // the node to follow, or none for the first place
    QuadNode* west = Up(node->west);
    const QuadNode* east = Up(node->east);
    if (west && west->cy == node->cy && west->cx < node->cx && (!west->nextInRow || Up(west->nextInRow)->cx > node->cx)) {
        before = west;
    } else if (east && east->cy == node->cy && east->cx > node->cx && east->prevInRow &&
               Up(east->prevInRow)->cx < node->cx) {
        before = Up(east->prevInRow);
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
            while (n->nextInRow && Up(n->nextInRow)->cx <= node->cx) n = Up(n->nextInRow);
            if (n->cx == node->cx) return;
            before = n;
        }
    }
    QuadNode* after = before ? Up(before->nextInRow) : row->first.node;
    const uint32_t self = Link(node);
    node->prevInRow = Link(before);
    node->nextInRow = Link(after);
    if (after) after->prevInRow = self;
    if (before) before->nextInRow = self;
    else row->first.node = node;
    ++level->nodes;
}

// Removes node (above level 1) from its row; a row left empty leaves its
// level.
void ZEB_QuadTree::UnlinkFromRow(QuadNode* node)
{
    QuadLevel* level = levelByNumber[node->level];
    QuadRow* row = level->rowByCy.Find(node->cy);
    if (!row) return;
    if (node->prevInRow) Up(node->prevInRow)->nextInRow = node->nextInRow;
    else if (row->first.node == node) row->first.node = Up(node->nextInRow);
    else return;  // not in this row
    if (node->nextInRow) Up(node->nextInRow)->prevInRow = node->prevInRow;
    node->nextInRow = node->prevInRow = 0;
    --level->nodes;
    if (!row->first.node) DropRow(level, row, node->cy);
}
