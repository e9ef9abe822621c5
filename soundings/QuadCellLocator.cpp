// QuadCellLocator: how a sounding's cell is found: the last cell, its
// neighbours, the index of level-2 nodes, or a climb.
#include "soundings/QuadCellLocator.h"

#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeGrowth.h"
#include "soundings/QuadTreeStore.h"

using namespace QuadDirections;

QuadCellLocator::QuadCellLocator(QuadTreeStore& store, QuadTreeGrowth& growth, QuadNodeIndex& parents,
                                 double cellSize)
    : farWidth(FarCells * cellSize), store(store), growth(growth), parents(parents), foresight(2.0 * cellSize)
{
}

// The index is made on the first point far from the last cell, from the
// level-2 rows: a survey that comes in ping order never needs it, and
// pays neither its memory nor its upkeep.  Its grid is that of any level-2
// node, as every other lies on it (the levels grow by whole squares).
QuadNode* QuadCellLocator::IndexedParent(double x, double y)
{
    if (!parents.Started()) {
        const QuadLevel* level = store.levelByNumber[2];
        if (!level || !level->rows) return nullptr;
        const QuadNode* any = level->rows->first.node;
        const double h = store.halfSizes[1];
        parents.Start(any->cx - h, any->cy - h, 2.0 * h, store.arena.Most());
        for (const QuadRow* row = level->rows; row; row = row->next)
            for (const QuadNode* n = row->first.node; n; n = store.Up(n->nextInRow)) parents.Insert(store.Link(n));
    }
    // A point foreseen has its guess at hand (checked as a found one is).
    const QuadForesight::Point* now = foresight.Now(x, y);
    const uint32_t found = now ? now->node : 0;
    QuadNode* node = store.Up(found);
    if (!(node && node->level == 2 && store.Contains(node, x, y))) node = store.Up(parents.Find(x, y));
    return node && node->level == 2 && store.Contains(node, x, y) ? node : nullptr;
}

// Stages some calls apart, so that the memory one asks for has come by the
// time the next reads it: the index slot, the node it names, that node's
// cell record, the cell's handler, and the handler's points.
void QuadCellLocator::ForeseeStages(size_t at, double x, double y, bool away)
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
        if (const QuadNode* node = store.Up(f->node)) {
            // A record of 80 bytes spans two lines; the comparisons read its
            // centre, level and block, at both ends.
            __builtin_prefetch(node);
            __builtin_prefetch(&node->level);
        }
    }
    if (QuadForesight::Point* f = stage(CellStage))
        if (const QuadNode* node = store.Up(f->node); node && node->level == 2 && node->children[0]) {
            const QuadCellBlock* block = store.cells.At(node->children[0]);
            f->cell = &block->cells[store.Quadrant(node, f->x, f->y)];
            // Both lines a cell may span: its aggregate, and its kind and mark.
            __builtin_prefetch(f->cell);
            __builtin_prefetch(&f->cell->dirty);
        }
    if (const QuadForesight::Point* f = stage(HandlerStage); f && f->cell && f->cell->Handler())
        __builtin_prefetch(f->cell->handler);
    if (const QuadForesight::Point* f = stage(PointStage); f && f->cell && f->cell->Handler()) f->cell->handler->Prefetch();
}

// The cell next to a cell whose parent is parent (none for a lone cell) in
// a direction, and its parent in to; 0 when there is none.  The same as
// CellNeighbour, with the parents at hand.
inline uint32_t QuadCellLocator::NeighbourOf(uint32_t id, const QuadNode* parent, int direction,
                                          const QuadNode*& to) const
{
    const int q = int(id & 3);
    const int sibling = Sibling[direction][q];
    if (sibling >= 0) {
        to = parent;
        return store.cells.BlockOf(id).cells[sibling].IsPresent() ? (id & ~3u) | uint32_t(sibling) : 0;
    }
    if (!parent) return 0;
    const QuadNode* beyond = store.Up(LinkToward(parent, direction));
    if (!beyond) return 0;
    const uint32_t other = beyond->children[0];
    const int across = Across[direction][q];
    if (!other || !store.cells.BlockOf(other * 4).cells[across].IsPresent()) return 0;
    to = beyond;
    return other * 4 + uint32_t(across);
}

// Soundings arrive along swaths, so a point missing the last cell usually
// lies in one of its eight neighbours: returns that neighbour (its centre in
// cx, cy and its parent in parent), or 0.
inline uint32_t QuadCellLocator::NearLastCell(double x, double y, double& cx, double& cy,
                                           const QuadNode*& parent) const
{
    // A point two cells or more away from the last (soundings in no
    // particular order) is in none of its neighbours: their links, most
    // likely out of the cache, are not read for it.
    const double w = 2.0 * store.halfSizes[0];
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
    const double h = store.halfSizes[0];
    if (next == store.originCell || !parent) {
        cx = store.originX;
        cy = store.originY;
    } else {
        cx = parent->cx + QuadrantSign[next & 3][0] * h;
        cy = parent->cy + QuadrantSign[next & 3][1] * h;
    }
    return cx - h <= x && x < cx + h && cy - h <= y && y < cy + h ? next : 0;
}

QuadCell* QuadCellLocator::LocateElsewhere(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;
    uint32_t cell = 0;
    double cx, cy;
    const QuadNode* parent;
    if (!store.root && !store.rootCell) {
        cell = growth.StartTree(x, y);
        if (!cell) return nullptr;
    } else if (const uint32_t next = NearLastCell(x, y, cx, cy, parent)) {
        SetLastCell(next, cx, cy, parent);
        return lastCellRecord;
    } else {
        // The descent starts at the lowest node that holds the point and
        // exists: its parent when the index has it (made on the first
        // point far from the last cell); else an ancestor of the last cell
        // (the root, grown if need be).  The nodes above it
        // exist, so the path and the nodes made are those of a descent from
        // the root, without its walk through a dozen levels.
        QuadNode* node = parents.Started() || FarFromLast(x, y) ? IndexedParent(x, y) : nullptr;
        if (!node) node = lastCell ? store.CellParent(lastCell) : nullptr;
        while (node && !store.Contains(node, x, y)) node = store.Up(node->parent);
        if (!node) {
            if (!store.TopContains(x, y) && !growth.GrowRoot(x, y, true)) return nullptr;
            node = store.root;
        }
        if (!node) {
            cell = store.rootCell;  // the lone cell holds the point
        } else {
            // Where the path leaves the nodes there are, the rest of it is
            // made only when the tree has room for all of it, so that a
            // full tree is never left with a branch that holds nothing.
            bool checked = false;
            for (; node->level > 2;) {
                const int quadrant = store.Quadrant(node, x, y);
                if (!checked && !node->children[quadrant]) {
                    if (!store.HasRoom(size_t(node->level - 1))) return nullptr;
                    checked = true;
                }
                node = growth.MakeChild(node, quadrant);
            }
            const int quadrant = store.Quadrant(node, x, y);
            cell = store.CellAt(node, quadrant);
            if (!cell) {
                if (!checked && !store.HasRoom(1)) return nullptr;
                cell = growth.MakeCell(node, quadrant);
                if (!cell) return nullptr;  // not after the check above; else the record is ignored
            }
            // The parent is at hand: its cell's centre follows without
            // reading the block's link to it, a line of its own.
            if (cell != store.originCell) {
                const double h = store.halfSizes[0];
                SetLastCell(cell, node->cx + QuadrantSign[quadrant][0] * h, node->cy + QuadrantSign[quadrant][1] * h,
                            node);
                return lastCellRecord;
            }
        }
    }
    SetLastCell(cell);
    return lastCellRecord;
}

void QuadCellLocator::SetLastCell(uint32_t cell)
{
    double cx = 0.0, cy = 0.0;
    if (cell) store.CellCentre(cell, cx, cy);
    SetLastCell(cell, cx, cy, cell ? store.CellParent(cell) : nullptr);
}

void QuadCellLocator::SetLastCell(uint32_t cell, double cx, double cy, const QuadNode* parent)
{
    lastCell = cell;
    lastCellRecord = store.Cell(cell);
    lastParent = parent;
    if (cell) {
        const double h = store.halfSizes[0];
        lastX0 = cx - h, lastX1 = cx + h;
        lastY0 = cy - h, lastY1 = cy + h;
    } else {
        lastX0 = lastY0 = HUGE_VAL;
        lastX1 = lastY1 = -HUGE_VAL;
    }
}
