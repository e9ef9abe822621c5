// ZEB_QuadTree: the insertion of a point, and how its cell is found: the
// last cell, its neighbours, the index of level-2 nodes, or a climb.
#include "soundings/ZEB_QuadTree.h"

#include <cmath>

#include "soundings/QuadDirections.h"
#include "soundings/ZEB_Data.h"

using namespace QuadDirections;

void ZEB_QuadTree::FreeNode(QuadNode* node)
{
    if (node->level == 2) parents.Erase(Link(node));
    arena.Free(Link(node));
}

// Enters a new level-2 node once the index is in use.
void ZEB_QuadTree::IndexParent(const QuadNode* node)
{
    if (parents.Started()) parents.Insert(Link(node));
}

// The index is made on the first point far from the last cell, from the
// level-2 rows: a survey that comes in ping order never needs it, and
// pays neither its memory nor its upkeep.  Its grid is that of any level-2
// node, as every other lies on it (the levels grow by whole squares).
QuadNode* ZEB_QuadTree::IndexedParent(double x, double y)
{
    if (!parents.Started()) {
        const QuadLevel* level = levelByNumber[2];
        if (!level || !level->rows) return nullptr;
        const QuadNode* any = level->rows->first.node;
        const double h = halfSizes[1];
        parents.Start(any->cx - h, any->cy - h, 2.0 * h, arena.Most());
        for (const QuadRow* row = level->rows; row; row = row->next)
            for (const QuadNode* n = row->first.node; n; n = Up(n->nextInRow)) parents.Insert(Link(n));
    }
    // A point foreseen has its guess at hand (checked as a found one is).
    const QuadForesight::Point* now = foresight.Now(x, y);
    const uint32_t found = now ? now->node : 0;
    QuadNode* node = Up(found);
    if (!(node && node->level == 2 && Contains(node, x, y))) node = Up(parents.Find(x, y));
    return node && node->level == 2 && Contains(node, x, y) ? node : nullptr;
}

// The node of the row of a level-2 node that comes right before it, when
// the index finds it within a few squares west: in no particular order,
// rows fill from everywhere at once, and the walk along a row from its
// start, a miss at every node, took a third of the gridding of 16 million
// soundings.  None when it is farther (the caller walks), or when its
// centre was worked out along another path to other last bits (a row of
// its own, as AddToRow keeps them).
QuadNode* ZEB_QuadTree::NearestWestParent(const QuadNode* node) const
{
    constexpr int MostSquares = 8;
    const double size = halfSizes[2];
    for (int k = 1; k <= MostSquares; ++k) {
        QuadNode* west = Up(parents.Find(node->cx - k * size, node->cy));
        if (!west) continue;
        if (west->level != 2 || west->cy != node->cy || !(west->cx < node->cx)) return nullptr;
        const QuadNode* after = Up(west->nextInRow);
        return !after || after->cx > node->cx ? west : nullptr;
    }
    return nullptr;
}

// Stages some calls apart, so that the memory one asks for has come by the
// time the next reads it: the index slot, the node it names, that node's
// cell record, the cell's handler, and the handler's points.
void ZEB_QuadTree::ForeseeStages(size_t at, double x, double y, bool away)
{
    constexpr size_t Gap = QuadForesight::Gap;
    constexpr size_t NodeStage = Gap, CellStage = 2 * Gap, HandlerStage = 3 * Gap, PointStage = 4 * Gap;
    static_assert(PointStage + Gap <= ForeseeAhead, "the last stage comes before the insertion");
    QuadForesight::Point& next = foresight.Start(at, x, y);
    next.indexed = away && parents.Foresee(x, y, next.hash);
    if (next.indexed) foresight.Indexed(at);
    auto stage = [&](size_t back) { return foresight.Back(at, back); };
    if (QuadForesight::Point* f = stage(NodeStage)) {
        f->node = parents.Guess(f->hash);
        if (const QuadNode* node = Up(f->node)) {
            // A record of 80 bytes spans two lines; the comparisons read its
            // centre, level and block, at both ends.
            __builtin_prefetch(node);
            __builtin_prefetch(&node->level);
        }
    }
    if (QuadForesight::Point* f = stage(CellStage))
        if (const QuadNode* node = Up(f->node); node && node->level == 2 && node->children[0]) {
            const QuadCellBlock* block = cells.At(node->children[0]);
            f->cell = &block->cells[Quadrant(node, f->x, f->y)];
            // Both lines a cell may span: its aggregate, and its kind and mark.
            __builtin_prefetch(f->cell);
            __builtin_prefetch(&f->cell->dirty);
        }
    if (const QuadForesight::Point* f = stage(HandlerStage); f && f->cell && f->cell->Handler())
        __builtin_prefetch(f->cell->handler);
    if (const QuadForesight::Point* f = stage(PointStage); f && f->cell && f->cell->Handler()) f->cell->handler->Prefetch();
}

// The half-open square cx - h <= x < cx + h, cy - h <= y < cy + h.
bool ZEB_QuadTree::Contains(const QuadNode* node, double x, double y) const
{
    const double h = halfSizes[node->level - 1];
    return node->cx - h <= x && x < node->cx + h && node->cy - h <= y && y < node->cy + h;
}

// Whether the root's square holds the point (false for an empty tree).
bool ZEB_QuadTree::TopContains(double x, double y) const
{
    if (root) return Contains(root, x, y);
    return rootCell && CellContains(rootCell, x, y);
}

int ZEB_QuadTree::Quadrant(const QuadNode* node, double x, double y)
{
    if (x >= node->cx) return y >= node->cy ? QuadNode::NE : QuadNode::SE;
    return y < node->cy ? QuadNode::SW : QuadNode::NW;
}

// The cell at a quadrant of a level-2 node; 0 when there is none.
uint32_t ZEB_QuadTree::CellAt(const QuadNode* parent, int quadrant) const
{
    const uint32_t block = parent->children[0];
    if (!block || !cells.BlockOf(block * 4).cells[quadrant].IsPresent()) return 0;
    return block * 4 + uint32_t(quadrant);
}

// The cell next to a cell whose parent is parent (none for a lone cell) in
// a direction, and its parent in to; 0 when there is none.  The same as
// CellNeighbour, with the parents at hand.
inline uint32_t ZEB_QuadTree::NeighbourOf(uint32_t id, const QuadNode* parent, int direction,
                                          const QuadNode*& to) const
{
    const int q = int(id & 3);
    const int sibling = Sibling[direction][q];
    if (sibling >= 0) {
        to = parent;
        return cells.BlockOf(id).cells[sibling].IsPresent() ? (id & ~3u) | uint32_t(sibling) : 0;
    }
    if (!parent) return 0;
    const QuadNode* beyond = Up(LinkToward(parent, direction));
    if (!beyond) return 0;
    const uint32_t other = beyond->children[0];
    const int across = Across[direction][q];
    if (!other || !cells.BlockOf(other * 4).cells[across].IsPresent()) return 0;
    to = beyond;
    return other * 4 + uint32_t(across);
}

// Marks node and its ancestors for the next update; an already marked node
// has marked ancestors, so the walk stops there.
void ZEB_QuadTree::MarkDirty(QuadNode* node)
{
    for (; node && !node->dirty; node = Up(node->parent)) {
        node->dirty = 1;
        ++marked;
    }
}

// Marks a cell (none for null) and its ancestors.
void ZEB_QuadTree::MarkCellDirty(QuadCell* cell)
{
    if (!cell || cell->dirty) return;
    cell->dirty = 1;
    ++marked;
    MarkDirty(CellParent(cells.IdOf(cell)));
}

static bool Takeable(const ZEB_Data* record) { return record && record->Takeable(); }

// Soundings arrive along swaths, so a point missing the last cell usually
// lies in one of its eight neighbours: returns that neighbour (its centre in
// cx, cy and its parent in parent), or 0.
inline uint32_t ZEB_QuadTree::NearLastCell(double x, double y, double& cx, double& cy,
                                           const QuadNode*& parent) const
{
    // A point two cells or more away from the last (soundings in no
    // particular order) is in none of its neighbours: their links, most
    // likely out of the cache, are not read for it.
    const double w = 2.0 * halfSizes[0];
    if (!lastCell || !(lastX0 - w <= x && x < lastX1 + w && lastY0 - w <= y && y < lastY1 + w)) return 0;
    // Only the neighbour on the side of the square the point lies beyond
    // can hold it; that side is told from the square's bounds, which are at
    // hand, rather than by trying each neighbour in turn, a guess the
    // processor gets wrong every time a ping starts a new column of cells.
    // A point beyond a corner (a beam that crosses a row of cells where the
    // ping wavers across a column) is reached through the neighbour across
    // x, or, when that one is missing, across y: either way its own
    // neighbour is the diagonal cell.
    const bool insideX = lastX0 <= x && x < lastX1;
    const bool insideY = lastY0 <= y && y < lastY1;
    const int acrossY = y < lastY0 ? ToSouth : ToNorth;
    const int acrossX = x < lastX0 ? ToWest : ToEast;
    uint32_t next;
    const QuadNode* between = nullptr;
    parent = nullptr;
    if (insideX) {
        next = NeighbourOf(lastCell, lastParent, acrossY, parent);
    } else if (insideY) {
        next = NeighbourOf(lastCell, lastParent, acrossX, parent);
    } else if (const uint32_t side = NeighbourOf(lastCell, lastParent, acrossX, between)) {
        next = NeighbourOf(side, between, acrossY, parent);
    } else if (const uint32_t other = NeighbourOf(lastCell, lastParent, acrossY, between)) {
        next = NeighbourOf(other, between, acrossX, parent);
    } else {
        return 0;
    }
    if (!next) return 0;
    const double h = halfSizes[0];
    if (next == originCell || !parent) {
        cx = originX;
        cy = originY;
    } else {
        cx = parent->cx + QuadrantSign[next & 3][0] * h;
        cy = parent->cy + QuadrantSign[next & 3][1] * h;
    }
    return cx - h <= x && x < cx + h && cy - h <= y && y < cy + h ? next : 0;
}

void ZEB_QuadTree::InsertElsewhere(const ZEB_Data* record, double x, double y)
{
    if (!Takeable(record) || !std::isfinite(x) || !std::isfinite(y)) return;
    uint32_t cell = 0;
    double cx, cy;
    const QuadNode* parent;
    if (!root && !rootCell) {
        cell = StartTree(x, y);
        if (!cell) return;
    } else if (const uint32_t next = NearLastCell(x, y, cx, cy, parent)) {
        SetLastCell(next, cx, cy, parent);
        AddToLastCell(record);
        return;
    } else {
        // The descent starts at the lowest node that holds the point and
        // exists: its parent when the index has it (made on the first
        // point far from the last cell); else an ancestor of the last cell
        // (the root, grown if need be).  The nodes above it
        // exist, so the path and the nodes made are those of a descent from
        // the root, without its walk through a dozen levels.
        QuadNode* node = parents.Started() || FarFromLast(x, y) ? IndexedParent(x, y) : nullptr;
        if (!node) node = lastCell ? CellParent(lastCell) : nullptr;
        while (node && !Contains(node, x, y)) node = Up(node->parent);
        if (!node) {
            if (!TopContains(x, y) && !GrowRoot(x, y, true)) return;
            node = root;
        }
        if (!node) {
            cell = rootCell;  // the lone cell holds the point
        } else {
            // Where the path leaves the nodes there are, the rest of it is
            // made only when the tree has room for all of it, so that a
            // full tree is never left with a branch that holds nothing.
            bool checked = false;
            for (; node->level > 2;) {
                const int quadrant = Quadrant(node, x, y);
                if (!checked && !node->children[quadrant]) {
                    if (!HasRoom(size_t(node->level - 1))) return;
                    checked = true;
                }
                node = MakeChild(node, quadrant);
            }
            const int quadrant = Quadrant(node, x, y);
            cell = CellAt(node, quadrant);
            if (!cell) {
                if (!checked && !HasRoom(1)) return;
                cell = MakeCell(node, quadrant);
                if (!cell) return;  // not after the check above; else the record is ignored
            }
            // The parent is at hand: its cell's centre follows without
            // reading the block's link to it, a line of its own.
            if (cell != originCell) {
                const double h = halfSizes[0];
                SetLastCell(cell, node->cx + QuadrantSign[quadrant][0] * h, node->cy + QuadrantSign[quadrant][1] * h,
                            node);
                AddToLastCell(record);
                return;
            }
        }
    }
    SetLastCell(cell);
    AddToLastCell(record);
}

void ZEB_QuadTree::SetLastCell(uint32_t cell)
{
    double cx = 0.0, cy = 0.0;
    if (cell) CellCentre(cell, cx, cy);
    SetLastCell(cell, cx, cy, cell ? CellParent(cell) : nullptr);
}

void ZEB_QuadTree::SetLastCell(uint32_t cell, double cx, double cy, const QuadNode* parent)
{
    lastCell = cell;
    lastCellRecord = Cell(cell);
    lastParent = parent;
    if (cell) {
        const double h = halfSizes[0];
        lastX0 = cx - h, lastX1 = cx + h;
        lastY0 = cy - h, lastY1 = cy + h;
    } else {
        lastX0 = lastY0 = HUGE_VAL;
        lastX1 = lastY1 = -HUGE_VAL;
    }
}
