// ZEB_QuadTree: insertion, growth, neighbour and row links, lazy value
// updates, pruning and drawing.
#include "soundings/ZEB_QuadTree.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/PackedNormal.h"
#include "core/ParallelFor.h"
#include "soundings/ZEB_Data.h"

namespace {
enum { ToNorth = 0, ToEast = 1, ToSouth = 2, ToWest = 3 };
const double QuadrantSign[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};  // NE SE SW NW
}  // namespace

ZEB_QuadTree::ZEB_QuadTree(double cellSize, size_t mostNodes) : arena(mostNodes)
{
    double h = cellSize / 2.0;
    for (double& entry : halfSizes) {
        entry = h;
        h *= 2.0;
    }
    static_assert(sizeof(QuadNode) <= 80, "a node record grew");
    std::fprintf(stderr, "Node size: %zu\n", sizeof(QuadNode));
}

ZEB_QuadTree::~ZEB_QuadTree() { Clear(); }

// Frees every handler, row, level and node.
void ZEB_QuadTree::Clear()
{
    for (QuadLevel* level = levels; level;) {
        for (QuadRow* row = level->rows; row;) {
            for (QuadNode* n = row->first; n; n = NextInRow(n)) DropHandler(n->Handler());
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
    drawCursor = nullptr;
    marked = 0;
    SetLastCell(nullptr);
    arena.Clear();
    blocks.Clear();
}

// Destroys a cell's handler; one made in the blocks leaves its memory to
// them, given back whole with the tree.
void ZEB_QuadTree::DropHandler(ZEB_DataHandler* handler)
{
    if (!handler) return;
    if (blocks.Owns(handler)) handler->~ZEB_DataHandler();
    else delete handler;
}

// A fresh node of a level from the arena (a base cell holding nothing);
// none when the arena is full.
QuadNode* ZEB_QuadTree::NewNode(uint8_t level)
{
    QuadNode* node = arena.At(arena.New());
    if (!node) return nullptr;
    node->level = level;
    return node;
}

// Starts the cell's aggregate with its first record: kept in the record for
// the classes that ask for it, else a handler of the record's class.
void ZEB_QuadTree::StartCell(QuadNode* cell, const ZEB_Data* record)
{
    const float z = static_cast<const ZEB_PointData*>(record)->z;
    switch (record->CellStore()) {
    case QuadNode::MeanStore:
        cell->mean = CellMean{z, 1};
        cell->store = QuadNode::MeanStore;
        return;
    case QuadNode::ShallowestStore:
        cell->shallowest = z;
        cell->store = QuadNode::ShallowestStore;
        return;
    default:
        cell->handler = record->CreateHandlerIn(cell, blocks);
        cell->store = QuadNode::HandlerStore;
        cell->handler->Add(record);
    }
}

double ZEB_QuadTree::CellValue(const QuadNode* cell)
{
    switch (cell->level == 1 ? cell->store : QuadNode::NoStore) {
    case QuadNode::MeanStore:
        return cell->mean.count ? cell->mean.sum / cell->mean.count : 0.0;
    case QuadNode::ShallowestStore:
        return cell->shallowest;
    case QuadNode::HandlerStore:
        return cell->handler->GetValue();
    default:
        return 0.0;
    }
}

void ZEB_QuadTree::FreeNode(QuadNode* node)
{
    DropHandler(node->Handler());
    arena.Free(Link(node));
}

// The half-open square cx - h <= x < cx + h, cy - h <= y < cy + h.
bool ZEB_QuadTree::Contains(const QuadNode* node, double x, double y) const
{
    const double h = halfSizes[node->level - 1];
    return node->cx - h <= x && x < node->cx + h && node->cy - h <= y && y < node->cy + h;
}

int ZEB_QuadTree::Quadrant(const QuadNode* node, double x, double y)
{
    if (x >= node->cx) return y >= node->cy ? QuadNode::NE : QuadNode::SE;
    return y < node->cy ? QuadNode::SW : QuadNode::NW;
}

unsigned char ZEB_QuadTree::TopLevel() const { return root ? root->level : 0; }

QuadLevel* ZEB_QuadTree::LevelFor(uint8_t level) { return levelByNumber[level]; }

// Returns the quadrant child of node, creating and linking it when missing;
// none when the arena is full.
QuadNode* ZEB_QuadTree::MakeChild(QuadNode* node, int quadrant)
{
    if (QuadNode* child = Child(node, quadrant)) return child;
    QuadNode* child = NewNode(static_cast<uint8_t>(node->level - 1));
    if (!child) return nullptr;
    const double h = halfSizes[child->level - 1];
    child->cx = node->cx + QuadrantSign[quadrant][0] * h;
    child->cy = node->cy + QuadrantSign[quadrant][1] * h;
    child->parent = Link(node);
    node->children[quadrant] = Link(child);
    LinkNode(child, quadrant);
    return child;
}

// Makes a lone base cell the root, with level 1 holding it in one row; none
// when the arena has no room.
QuadNode* ZEB_QuadTree::StartTree(double x, double y)
{
    if (!arena.HasRoom(1)) return nullptr;
    root = NewNode(1);
    root->cx = x;
    root->cy = y;
    auto* level = new QuadLevel;
    level->level = 1;
    levels = level;
    levelByNumber[1] = level;
    AddToRow(root);
    return root;
}

// Where the root grows toward (x, y): the old root's quadrant in the new
// node and the new centre, for an old root of half-size h at (cx, cy).
static int GrowthStep(double x, double y, double h, double& cx, double& cy)
{
    if (x >= cx && y < cy) {
        cx += h, cy -= h;
        return QuadNode::NW;
    }
    if (x >= cx) {
        cx += h, cy += h;
        return QuadNode::SW;
    }
    if (y < cy) {
        cx -= h, cy -= h;
        return QuadNode::NE;
    }
    cx -= h, cy += h;
    return QuadNode::SE;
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
    {
        double cx = root->cx, cy = root->cy;
        int level = root->level;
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
    if (!arena.HasRoom(size_t(rounds) + (withPath ? root->level + rounds - 1 : 0))) return false;
    for (; rounds > 0; --rounds) {
        const double h = halfSizes[root->level - 1];
        QuadNode* top = NewNode(static_cast<uint8_t>(root->level + 1));
        top->value = root->value;
        top->cx = root->cx;
        top->cy = root->cy;
        const int quadrant = GrowthStep(x, y, h, top->cx, top->cy);
        top->children[quadrant] = Link(root);
        root->parent = Link(top);
        auto* level = new QuadLevel;
        level->level = top->level;
        level->next = levels;
        levels = level;
        levelByNumber[top->level] = level;
        root = top;
        AddToRow(top);
        top->dirty = Child(root, quadrant)->dirty;
    }
    return true;
}

// The node of the same level next to node, the child at quadrant q of its
// parent, in a direction, found through the parent: a sibling, or a child of
// the parent's neighbour.  Every node's links are right when it is made, so
// this equals a lookup by position.
QuadNode* ZEB_QuadTree::Adjacent(const QuadNode* node, int q, int direction) const
{
    const QuadNode* parent = Parent(node);
    if (!parent) return nullptr;
    // For each direction and quadrant: the sibling's quadrant, or -1 when the
    // neighbour lies under the parent's neighbour (at the mirrored quadrant).
    static const int sibling[4][4] = {
        // NE  SE  SW  NW
        {-1, QuadNode::NE, QuadNode::NW, -1},  // north
        {-1, -1, QuadNode::SE, QuadNode::NE},  // east
        {QuadNode::SE, -1, -1, QuadNode::SW},  // south
        {QuadNode::NW, QuadNode::SW, -1, -1},  // west
    };
    static const int across[4][4] = {
        {QuadNode::SE, -1, -1, QuadNode::SW},
        {QuadNode::NW, QuadNode::SW, -1, -1},
        {-1, QuadNode::NE, QuadNode::NW, -1},
        {-1, -1, QuadNode::SE, QuadNode::NE},
    };
    if (sibling[direction][q] >= 0) return Child(parent, sibling[direction][q]);
    const QuadNode* beyond = direction == ToNorth ? North(parent)
                             : direction == ToEast ? East(parent)
                             : direction == ToSouth ? South(parent)
                                                  : West(parent);
    return beyond ? Child(beyond, across[direction][q]) : nullptr;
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

// Puts node into the row of its cy at its place by cx; a new cy starts a row
// at the end of the level's rows.  A west neighbour, or an east one with a
// predecessor, is the node's place, and then neither the row nor a walk
// along it is needed; else the row is looked up and walked.
void ZEB_QuadTree::AddToRow(QuadNode* node)
{
    QuadLevel* level = LevelFor(node->level);
    QuadNode* before = nullptr;  // the node to follow, or none for the first place
    const QuadNode* west = West(node);
    const QuadNode* east = East(node);
    if (west && west->cy == node->cy && west->cx < node->cx &&
        (!west->nextInRow || NextInRow(west)->cx > node->cx)) {
        before = const_cast<QuadNode*>(west);
    } else if (east && east->cy == node->cy && east->cx > node->cx && east->prevInRow &&
               arena.At(east->prevInRow)->cx < node->cx) {
        before = arena.At(east->prevInRow);
    }
    QuadRow* row = nullptr;
    if (!before) {
        row = level->rowByCy.Find(node->cy);
        if (!row) {
            row = new QuadRow;
            row->first = node;
            row->prev = level->lastRow;
            if (level->lastRow) level->lastRow->next = row;
            else level->rows = row;
            level->lastRow = row;
            level->rowByCy.Insert(node->cy, row);
            ++level->nodes;
            return;
        }
        QuadNode* n = row->first;
        if (n->cx == node->cx) return;
        if (n->cx < node->cx) {
            while (n->nextInRow && NextInRow(n)->cx <= node->cx) n = NextInRow(n);
            if (n->cx == node->cx) return;
            before = n;
        }
    }
    QuadNode* after = before ? NextInRow(before) : row->first;
    const uint32_t self = Link(node);
    node->prevInRow = Link(before);
    node->nextInRow = Link(after);
    if (after) after->prevInRow = self;
    if (before) before->nextInRow = self;
    else row->first = node;
    ++level->nodes;
}

// Removes node from its row; a row left empty leaves its level.
void ZEB_QuadTree::UnlinkFromRow(QuadNode* node)
{
    QuadLevel* level = LevelFor(node->level);
    QuadRow* row = level->rowByCy.Find(node->cy);
    if (!row) return;
    if (node->prevInRow) arena.At(node->prevInRow)->nextInRow = node->nextInRow;
    else if (row->first == node) row->first = NextInRow(node);
    else return;  // not in this row
    if (node->nextInRow) NextInRow(node)->prevInRow = node->prevInRow;
    node->nextInRow = node->prevInRow = 0;
    --level->nodes;
    if (row->first) return;
    if (row->prev) row->prev->next = row->next;
    else level->rows = row->next;
    if (row->next) row->next->prev = row->prev;
    else level->lastRow = row->prev;
    if (drawCursor == row) drawCursor = row->next;
    level->rowByCy.Erase(node->cy);
    delete row;
}

// Marks node and its ancestors for the next update; an already marked node
// has marked ancestors, so the walk stops there.
void ZEB_QuadTree::MarkDirty(QuadNode* node)
{
    for (; node && !node->dirty; node = Parent(node)) {
        node->dirty = 1;
        ++marked;
    }
}

static bool Takeable(const ZEB_Data* record) { return record && record->Takeable(); }

// Soundings arrive along swaths, so a point missing the last cell usually
// lies in one of its eight neighbours: returns that neighbour, or none.
inline QuadNode* ZEB_QuadTree::NearLastCell(double x, double y) const
{
    if (!lastCell) return nullptr;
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
    const uint32_t acrossY = y < lastY0 ? lastCell->south : lastCell->north;
    const uint32_t acrossX = x < lastX0 ? lastCell->west : lastCell->east;
    QuadNode* next;
    if (insideX) {
        next = arena.At(acrossY);
    } else if (insideY) {
        next = arena.At(acrossX);
    } else if (const QuadNode* side = arena.At(acrossX)) {
        next = arena.At(y < lastY0 ? side->south : side->north);
    } else if (const QuadNode* other = arena.At(acrossY)) {
        next = arena.At(x < lastX0 ? other->west : other->east);
    } else {
        return nullptr;
    }
    return next && Contains(next, x, y) ? next : nullptr;
}

void ZEB_QuadTree::InsertElsewhere(const ZEB_Data* record, double x, double y)
{
    if (!Takeable(record) || !std::isfinite(x) || !std::isfinite(y)) return;
    QuadNode* cell;
    if (!root) {
        cell = StartTree(x, y);
        if (!cell) return;
    } else if (QuadNode* next = NearLastCell(x, y)) {
        cell = next;
    } else {
        // The descent starts at the lowest ancestor of the last cell that
        // holds the point (the root, grown if need be): the nodes above it
        // exist, so the path and the nodes made are those of a descent
        // from the root, without its walk through a dozen levels.
        cell = lastCell ? Parent(lastCell) : nullptr;
        while (cell && !Contains(cell, x, y)) cell = Parent(cell);
        if (!cell) {
            if (!Contains(root, x, y) && !GrowRoot(x, y, true)) return;
            cell = root;
        }
        // Where the path leaves the nodes there are, the rest of it is made
        // only when the tree has room for all of it, so that a full tree is
        // never left with a branch that holds nothing.
        for (bool checked = false; cell->level > 1;) {
            const int quadrant = Quadrant(cell, x, y);
            if (!checked && !Child(cell, quadrant)) {
                if (!arena.HasRoom(size_t(cell->level - 1))) return;
                checked = true;
            }
            cell = MakeChild(cell, quadrant);
        }
    }
    SetLastCell(cell);
    AddToCell(cell, record);
}

void ZEB_QuadTree::SetLastCell(QuadNode* cell)
{
    lastCell = cell;
    if (cell) {
        const double h = halfSizes[0];
        lastX0 = cell->cx - h, lastX1 = cell->cx + h;
        lastY0 = cell->cy - h, lastY1 = cell->cy + h;
    } else {
        lastX0 = lastY0 = HUGE_VAL;
        lastX1 = lastY1 = -HUGE_VAL;
    }
}

QuadNode* ZEB_QuadTree::InsertArea(const ZEB_Data* record, double x0, double y0, double x1, double y1)
{
    if (!Takeable(record) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1) || x1 < x0 || y1 < y0)
        return root;
    // Every base cell under the box is visited: a box far wider than a cell
    // (a radius meant for another cell size) would take for ever.
    const double widest = MaxAreaCells * CellSize();
    if (!(x1 - x0 <= widest && y1 - y0 <= widest)) return root;
    const bool started = !root;
    if (started && !StartTree((x0 + x1) / 2.0, (y0 + y1) / 2.0)) return root;
    double h = halfSizes[root->level - 1];
    bool reached = (root->cx - h <= x0 && root->cy - h <= y0) || GrowRoot(x0, y0, false);
    h = halfSizes[root->level - 1];
    reached = reached && ((root->cx + h >= x1 && root->cy + h >= y1) || GrowRoot(x1, y1, false));
    if (!reached) {
        if (started) Clear();  // the lone cell made for this box holds nothing
        return root;
    }
    const double box[4] = {x0, y0, x1, y1};
    AddToArea(root, record, box);
    root = Prune(root, box);
    if (!root) Clear();
    return root;
}

// Visits the base cells under node that the box overlaps, making missing ones.
void ZEB_QuadTree::AddToArea(QuadNode* node, const ZEB_Data* record, const double box[4])
{
    if (node->level == 1) {
        AddToCell(node, record);
        return;
    }
    auto visit = [&](int quadrant) {
        if (QuadNode* child = MakeChild(node, quadrant)) AddToArea(child, record, box);
    };
    if (box[0] < node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NW);
        if (box[1] < node->cy) visit(QuadNode::SW);
    }
    if (box[2] > node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NE);
        if (box[1] < node->cy) visit(QuadNode::SE);
    }
}

// Removes, under node, the cells of the box whose handler took nothing and
// the nodes left without children; returns node or none when it went.
QuadNode* ZEB_QuadTree::Prune(QuadNode* node, const double box[4])
{
    auto visit = [&](int q) {
        if (QuadNode* child = Child(node, q)) node->children[q] = Link(Prune(child, box));
    };
    if (box[0] < node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NW);
        if (box[1] < node->cy) visit(QuadNode::SW);
    }
    if (box[2] > node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NE);
        if (box[1] < node->cy) visit(QuadNode::SE);
    }
    if (node->level == 1) {
        if (ZEB_DataHandler* handler = node->Handler(); handler && handler->empty) {
            DropHandler(handler);
            node->handler = nullptr;
            node->store = QuadNode::NoStore;
        }
        if (node->store != QuadNode::NoStore) return node;
    } else if (node->children[0] || node->children[1] || node->children[2] || node->children[3]) {
        return node;
    }
    // The neighbours' normals used this node: they are recomputed with the
    // parent's mean at the next update.
    QuadNode* north = North(node);
    QuadNode* west = West(node);
    if (QuadNode* n = East(node)) n->west = 0;
    if (west) west->east = 0;
    if (QuadNode* n = South(node)) n->north = 0;
    if (north) north->south = 0;
    UnlinkFromRow(node);
    if (lastCell == node) SetLastCell(nullptr);
    QuadNode* parent = Parent(node);
    FreeNode(node);
    MarkDirty(parent);
    MarkDirty(north);
    MarkDirty(west);
    return nullptr;
}

namespace {
// dirty while an update runs: bit 1 waits for a new value, bit 2 has one.
constexpr uint8_t WaitsForValue = 1;
constexpr uint8_t Refreshed = 2;
// Marked nodes that are worth a thread of an update: a survey of a million
// soundings (some 84 thousand nodes) is updated fastest on about five
// threads, more of them cost more to start than they save, and one of four
// million on every core.
constexpr size_t NodesPerThread = size_t(1) << 14;
// Subtrees an update is cut into for each thread, so that uneven subtrees
// and cores slowed by other work even out.
constexpr size_t SubtreesPerThread = 8;
}  // namespace

// Values first, bottom-up, then normals, which need the final values of the
// neighbours.  The marked part of the tree is cut at one level into
// subtrees: each subtree's values and normals are written by one thread
// alone, and the few nodes above the cut by this thread.  A node's normal
// also depends on its south and east neighbours, so the north and west
// neighbours of a refreshed node that were not refreshed themselves (they
// may lie in another subtree) are collected and worked out here after.  The
// marks, which tell refreshed nodes, are cleared last, once no thread reads
// them.
void ZEB_QuadTree::UpdateValues(unsigned threads)
{
    if (!root || !(root->dirty & WaitsForValue)) return;
    const unsigned used =
        threads ? threads : unsigned(std::min<size_t>(ParallelFor::Threads(), std::max<size_t>(1, marked / NodesPerThread)));
    const bool parallel = used > 1;
    marked = 0;
    const std::vector<QuadNode*> subtrees =
        parallel ? MarkedSubtrees(SubtreesPerThread * used) : std::vector<QuadNode*>{root};
    const int cut = subtrees.front()->level;
    std::vector<std::vector<QuadNode*>> stale(subtrees.size() + 1);
    auto eachSubtree = [&](const std::function<void(size_t)>& step) {
        ParallelFor::Run(subtrees.size(), 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) step(i);
        }, used);
    };
    eachSubtree([&](size_t i) { RefreshNode(subtrees[i]); });
    if (root->level > cut) RefreshNode(root);  // the subtrees are refreshed already
    eachSubtree([&](size_t i) { RefreshNormals(subtrees[i], 1, stale[i]); });
    if (root->level > cut) RefreshNormals(root, cut + 1, stale.back());
    for (const std::vector<QuadNode*>& nodes : stale)
        for (QuadNode* node : nodes) ComputeNormal(node);
    eachSubtree([&](size_t i) { ClearMarks(subtrees[i], 1); });
    if (root->level > cut) ClearMarks(root, cut + 1);
}

// The marked nodes of the highest level that has at least wanted of them,
// or of the lowest level above the cells that has any (the root alone when
// it is a cell).  A marked node whose children are not is left to the part
// of the update above the cut, as its level is.
std::vector<QuadNode*> ZEB_QuadTree::MarkedSubtrees(size_t wanted) const
{
    std::vector<QuadNode*> nodes{root}, below;
    while (nodes.size() < wanted && nodes.front()->level > 2) {
        below.clear();
        for (const QuadNode* node : nodes)
            for (uint32_t link : node->children)
                if (QuadNode* child = arena.At(link); child && (child->dirty & WaitsForValue)) below.push_back(child);
        if (below.empty()) break;  // marked nodes whose children are not (a pruned child's parent)
        nodes.swap(below);
    }
    return nodes;
}

// A base cell's value is its aggregate's.
inline void ZEB_QuadTree::RefreshCell(QuadNode* cell)
{
    if (cell->store != QuadNode::NoStore) cell->value = CellValue(cell);
    cell->dirty = Refreshed;
}

// Post-order: a node's value is its aggregate's, else the mean of its
// children.
void ZEB_QuadTree::RefreshNode(QuadNode* node)
{
    if (node->level == 1) {
        RefreshCell(node);
        return;
    }
    // Three nodes in four are base cells: those below level 2 are taken
    // here rather than by a call each.
    const bool cells = node->level == 2;
    double sum = 0.0;
    int count = 0;
    for (uint32_t link : node->children) {
        if (!link) continue;
        QuadNode* child = arena.At(link);
        if (child->dirty & WaitsForValue) {
            if (cells) RefreshCell(child);
            else RefreshNode(child);
        }
        sum += child->value;
        ++count;
    }
    if (count) node->value = sum / count;
    node->dirty = Refreshed;
}

// The normal of node, a refreshed node, and of every refreshed node under
// it down to level lowest, from the final values; appends to stale their
// north and west neighbours that were not refreshed, whose normals slope
// towards them.  Writes only the normals of the nodes it visits.
void ZEB_QuadTree::RefreshNormals(QuadNode* node, int lowest, std::vector<QuadNode*>& stale)
{
    ComputeNormal(node);
    QuadNode* north = North(node);
    QuadNode* west = West(node);
    if (north && !(north->dirty & Refreshed)) stale.push_back(north);
    if (west && !(west->dirty & Refreshed)) stale.push_back(west);
    if (node->level > lowest)
        for (uint32_t link : node->children)
            if (QuadNode* child = arena.At(link); child && (child->dirty & Refreshed))
                RefreshNormals(child, lowest, stale);
}

// Clears the marks of node and of the refreshed nodes under it down to
// level lowest.
void ZEB_QuadTree::ClearMarks(QuadNode* node, int lowest)
{
    node->dirty = 0;
    if (node->level > lowest)
        for (uint32_t link : node->children)
            if (QuadNode* child = arena.At(link); child && (child->dirty & Refreshed)) ClearMarks(child, lowest);
}

// The normal from the slopes toward the east and south neighbours; flat when
// either is missing.
inline void ZEB_QuadTree::ComputeNormal(QuadNode* node)
{
    const QuadNode* south = South(node);
    const QuadNode* east = East(node);
    if (!south || !east) {
        PackUp(node->normal);
        return;
    }
    const double s = halfSizes[node->level];
    const double a = node->value - east->value;
    const double b = south->value - node->value;
    const double d = std::sqrt(s * s + a * a + b * b);
    const double n[3] = {a / d, b / d, s / d};
    PackNormal(n, node->normal);
}

QuadNode* ZEB_QuadTree::Root()
{
    UpdateValues();
    return root;
}

QuadNode* ZEB_QuadTree::FindNode(unsigned char level, double x, double y)
{
    if (!root || !Contains(root, x, y)) return nullptr;
    UpdateValues();
    QuadNode* node = root;
    while (node && node->level > level) node = Child(node, Quadrant(node, x, y));
    return node && node->level == level ? node : nullptr;
}

// Appends the corners of the row's triangles, three nodes a triangle.  For
// each node n with E its east and S its south neighbour: (n, E, E's south)
// when E has a south, else (n, S, E) when S exists; then (n, S, S's east)
// when S has an east, and, at a node without a west neighbour, (n, S, S's
// west) when S has a west.
void ZEB_QuadTree::RowTriangles(const QuadNode* first, std::vector<const QuadNode*>& corners) const
{
    auto triangle = [&corners](const QuadNode* a, const QuadNode* b, const QuadNode* c) {
        corners.push_back(a);
        corners.push_back(b);
        corners.push_back(c);
    };
    for (const QuadNode* n = first; n; n = NextInRow(n)) {
        const QuadNode* e = East(n);
        const QuadNode* s = South(n);
        if (e) {
            if (e->south) triangle(n, e, South(e));
            else if (s) triangle(n, s, e);
        }
        if (s) {
            if (s->east) triangle(n, s, East(s));
            if (!n->west && s->west) triangle(n, s, West(s));
        }
    }
}

// One batch of triangles between the row and the row to its south, each
// vertex a node's (cx, cy, value) with its 16-bit normal.  The triangles go
// to GL as one indexed array rather than a call a vertex: the same vertices
// in the same order, but a node shared by neighbouring triangles is fetched
// and lit once, which is most of the cost in a software renderer.  The
// current normal is left as the last vertex's, as immediate mode leaves it.
void ZEB_QuadTree::DrawRow(const QuadNode* first)
{
    rowCorners.clear();
    RowTriangles(first, rowCorners);
    if (rowCorners.empty()) return;
    IndexRowVertices();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(RowVertex), rowVertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(RowVertex), rowVertices[0].normal);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(rowIndices.size()), GL_UNSIGNED_INT, rowIndices.data());
    glPopClientAttrib();
    glNormal3sv(rowCorners.back()->normal);
}

namespace {
// A 16-bit normal component as immediate mode takes it, (2c + 1) / 65535,
// in single precision as the GL keeps its current normal.  Handing the GL
// 16-bit array components instead would convert them as c / 32767 and
// shade a few pixels differently.
inline float NormalComponent(int16_t c) { return (2.0f * c + 1.0f) * (1.0f / 65535.0f); }
}  // namespace

// Fills rowVertices and rowIndices from rowCorners (positions in single
// precision, as the GL keeps a vertex given in double).  A corner is looked up
// among the last few vertices made: the triangles of a row walk east, so a
// shared node recurs within a handful of corners.  A node missed there gets
// a second, equal vertex, which draws the same.
void ZEB_QuadTree::IndexRowVertices()
{
    constexpr int Recent = 8;
    const QuadNode* recentNode[Recent] = {};
    uint32_t recentIndex[Recent] = {};
    int next = 0;
    rowVertices.clear();
    rowIndices.clear();
    for (const QuadNode* n : rowCorners) {
        int found = -1;
        for (int k = 0; k < Recent; ++k)
            if (recentNode[k] == n) found = k;
        if (found >= 0) {
            rowIndices.push_back(recentIndex[found]);
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(rowVertices.size());
        rowVertices.push_back(RowVertex{{static_cast<float>(n->cx), static_cast<float>(n->cy), static_cast<float>(n->value)},
                                        {NormalComponent(n->normal[0]), NormalComponent(n->normal[1]),
                                         NormalComponent(n->normal[2])}});
        rowIndices.push_back(index);
        recentNode[next] = n;
        recentIndex[next] = index;
        next = (next + 1) % Recent;
    }
}

void ZEB_QuadTree::DrawLevel(int level)
{
    drawCursor = nullptr;
    UpdateValues();
    glShadeModel(GL_SMOOTH);
    level = LevelToDraw(level);
    if (level < 1) return;
    ++levelDraws;
    lastLevelDrawn = level;
    for (QuadRow* row = levelByNumber[level] ? levelByNumber[level]->rows : nullptr; row; row = row->next)
        DrawRow(row->first);
}

// A level at or above the root's draws the level below the root; a level
// below 1, or a tree of one level, draws nothing (0).
int ZEB_QuadTree::LevelToDraw(int level) const
{
    if (level < 1) return 0;
    const int top = TopLevel();
    if (level >= top) level = top - 1;
    return level < 1 ? 0 : level;
}

int ZEB_QuadTree::DrawNextRow()
{
    if (!root || !levelByNumber[1]) return 1;
    UpdateValues();
    if (!drawCursor) drawCursor = levelByNumber[1]->rows;
    if (!drawCursor) return 1;
    DrawRow(drawCursor->first);
    ++rowDraws;
    drawCursor = drawCursor->next;
    return drawCursor ? 0 : 1;
}

void ZEB_QuadTree::DrawOutlines()
{
    if (!root) return;
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawOutline(root);
}

// Children in the order NE, NW, SE, SW.
void ZEB_QuadTree::DrawOutline(const QuadNode* node)
{
    const double h = halfSizes[node->level - 1];
    const double z = outlineHeight * halfSizes[node->level];
    glBegin(GL_LINE_LOOP);
    glVertex3d(node->cx - h, node->cy - h, z);
    glVertex3d(node->cx + h, node->cy - h, z);
    glVertex3d(node->cx + h, node->cy + h, z);
    glVertex3d(node->cx - h, node->cy + h, z);
    glEnd();
    static const int order[4] = {QuadNode::NE, QuadNode::NW, QuadNode::SE, QuadNode::SW};
    for (int q : order)
        if (const QuadNode* child = Child(node, q)) DrawOutline(child);
}
