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
// For each direction and quadrant: the sibling's quadrant, or -1 when the
// neighbour lies under the parent's neighbour (at the quadrant in Across).
const int Sibling[4][4] = {
    // NE  SE  SW  NW
    {-1, QuadNode::NE, QuadNode::NW, -1},  // north
    {-1, -1, QuadNode::SE, QuadNode::NE},  // east
    {QuadNode::SE, -1, -1, QuadNode::SW},  // south
    {QuadNode::NW, QuadNode::SW, -1, -1},  // west
};
const int Across[4][4] = {
    {QuadNode::SE, -1, -1, QuadNode::SW},
    {QuadNode::NW, QuadNode::SW, -1, -1},
    {-1, QuadNode::NE, QuadNode::NW, -1},
    {-1, -1, QuadNode::SE, QuadNode::NE},
};
// The link of a node toward a direction.
inline uint32_t LinkToward(const QuadNode* node, int direction)
{
    return direction == ToNorth ? node->north
           : direction == ToEast ? node->east
           : direction == ToSouth ? node->south
                                  : node->west;
}
}  // namespace

QuadRowFirst::operator QuadNode*() const { return node ? node : tree ? tree->View(cell) : nullptr; }

ZEB_QuadTree::ZEB_QuadTree(double cellSize, size_t mostNodes)
    : nodeBudget(std::min(std::max(mostNodes, QuadNodeArena::ChunkRecords), size_t(UINT32_MAX)) /
                     QuadNodeArena::ChunkRecords * QuadNodeArena::ChunkRecords -
                 1),
      arena(mostNodes), cells(mostNodes / 2 + QuadCellArena::ChunkBlocks), foresight(2.0 * cellSize)
{
    double h = cellSize / 2.0;
    for (double& entry : halfSizes) {
        entry = h;
        h *= 2.0;
    }
    farWidth = FarCells * cellSize;
    static_assert(sizeof(QuadNode) <= 80, "a node record grew");
    std::fprintf(stderr, "Node size: %zu\n", sizeof(QuadNode));
}

ZEB_QuadTree::~ZEB_QuadTree() { Clear(); }

// Frees every handler, row, level, node and view.
void ZEB_QuadTree::Clear()
{
    for (QuadLevel* level = levels; level;) {
        for (QuadRow* row = level->rows; row;) {
            if (level->level == 1)
                for (uint32_t id = row->first.cell; id; id = NextCellInRow(id)) DropHandler(Cell(id)->Handler());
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
    drawCursor = nullptr;
    marked = 0;
    SetLastCell(0);
    views.clear();
    parents.Clear();
    arena.Clear();
    cells.Clear();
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

// Whether the tree can take nodes more nodes of any level.
bool ZEB_QuadTree::HasRoom(size_t nodes)
{
    return NodeCount() + nodes <= nodeBudget && arena.HasRoom(nodes) && cells.HasRoom(nodes);
}

// A fresh node of a level above the base from the arena; none when the tree
// is full.
QuadNode* ZEB_QuadTree::NewNode(uint8_t level)
{
    if (NodeCount() >= nodeBudget) return nullptr;
    QuadNode* node = arena.At(arena.New());
    if (!node) return nullptr;
    node->level = level;
    return node;
}

// Starts the cell's aggregate with its first record: kept in the record for
// the classes that ask for it, else a handler of the record's class (which
// is told the cell's centre).
void ZEB_QuadTree::StartCell(QuadCell* cell, const ZEB_Data* record)
{
    const float z = static_cast<const ZEB_PointData*>(record)->z;
    switch (record->CellStore()) {
    case QuadNode::MeanStore:
        cell->mean.sum = z;
        cell->mean.count = 1;
        cell->SetStore(QuadNode::MeanStore);
        return;
    case QuadNode::ShallowestStore:
        cell->shallowest = z;
        cell->SetStore(QuadNode::ShallowestStore);
        return;
    default: {
        QuadNode at;
        CellCentre(cells.IdOf(cell), at.cx, at.cy);
        cell->handler = record->CreateHandlerIn(&at, blocks);
        cell->SetStore(QuadNode::HandlerStore);
        cell->handler->Add(record);
    }
    }
}

namespace {
// The height an aggregate kept as store says answers, in a node's record or
// a cell's (0 when it took nothing).
template <class Record>
double AggregateValue(QuadNode::Store store, const Record& record)
{
    switch (store) {
    case QuadNode::MeanStore:
        return record.mean.count ? record.mean.sum / record.mean.count : 0.0;
    case QuadNode::ShallowestStore:
        return record.shallowest;
    case QuadNode::HandlerStore:
        return record.handler->GetValue();
    default:
        return 0.0;
    }
}
}  // namespace

double ZEB_QuadTree::CellValue(const QuadNode* cell)
{
    return AggregateValue(cell->level == 1 ? cell->store : QuadNode::NoStore, *cell);
}

// The same for a cell's own record.
double ZEB_QuadTree::CellValue(const QuadCell* cell) { return AggregateValue(cell->Store(), *cell); }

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
            __builtin_prefetch(node);
            __builtin_prefetch(&node->children[0]);
        }
    }
    if (QuadForesight::Point* f = stage(CellStage))
        if (const QuadNode* node = Up(f->node); node && node->level == 2 && node->children[0]) {
            const QuadCellBlock* block = cells.At(node->children[0]);
            f->cell = &block->cells[Quadrant(node, f->x, f->y)];
            __builtin_prefetch(f->cell);
            __builtin_prefetch(&block->parent);  // the block's last line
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

// ---- base cells ----

// The cell at a quadrant of a level-2 node; 0 when there is none.
uint32_t ZEB_QuadTree::CellAt(const QuadNode* parent, int quadrant) const
{
    const uint32_t block = parent->children[0];
    if (!block || !cells.BlockOf(block * 4).cells[quadrant].IsPresent()) return 0;
    return block * 4 + uint32_t(quadrant);
}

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

// The cell next to a cell in a direction: a sibling in its block, or a cell
// of the block of its parent's neighbour; 0 when there is none.
inline uint32_t ZEB_QuadTree::CellNeighbour(uint32_t id, int direction) const
{
    const QuadCellBlock* block = &cells.BlockOf(id);
    const int q = int(id & 3);
    const int sibling = Sibling[direction][q];
    if (sibling >= 0) return block->cells[sibling].IsPresent() ? (id & ~3u) | uint32_t(sibling) : 0;
    const QuadNode* parent = Up(block->parent);
    if (!parent) return 0;
    const QuadNode* beyond = Up(LinkToward(parent, direction));
    if (!beyond) return 0;
    const uint32_t other = beyond->children[0];
    const int across = Across[direction][q];
    return other && cells.BlockOf(other * 4).cells[across].IsPresent() ? other * 4 + uint32_t(across) : 0;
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

// The blocks of the neighbours of a level-2 node, by direction (0 for none).
void ZEB_QuadTree::BlocksBeside(const QuadNode* node, uint32_t beside[4]) const
{
    for (int direction = 0; direction < 4; ++direction) {
        const QuadNode* beyond = Up(LinkToward(node, direction));
        beside[direction] = beyond ? beyond->children[0] : 0;
    }
}

// The cell next to the cell at quadrant q of a block in a direction, given
// the blocks beside the block (those of its parent's neighbours); 0 for none.
inline uint32_t ZEB_QuadTree::CellBeside(uint32_t block, const uint32_t beside[4], int q, int direction) const
{
    const int sibling = Sibling[direction][q];
    if (sibling >= 0) return cells.At(block)->cells[sibling].IsPresent() ? block * 4 + uint32_t(sibling) : 0;
    const uint32_t other = beside[direction];
    const int across = Across[direction][q];
    return other && cells.At(other)->cells[across].IsPresent() ? other * 4 + uint32_t(across) : 0;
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

// ---- views of base cells ----

QuadNode* ZEB_QuadTree::View(uint32_t id) const
{
    if (!id) return nullptr;
    std::unique_ptr<QuadNode>& view = views[id];
    if (!view) view.reset(new QuadNode);
    RefreshView(id, view.get());
    return view.get();
}

// Copies the cell's record into its view.
void ZEB_QuadTree::RefreshView(uint32_t id, QuadNode* view) const
{
    const QuadCell* cell = Cell(id);
    view->level = 1;
    CellCentre(id, view->cx, view->cy);
    view->value = cell->value;
    view->store = cell->Store();
    switch (view->store) {
    case QuadNode::MeanStore:
        view->mean = CellMean{cell->mean.sum, cell->mean.count};
        break;
    case QuadNode::ShallowestStore:
        view->shallowest = cell->shallowest;
        break;
    default:
        view->handler = cell->handler;
    }
    for (int i = 0; i < 3; ++i) view->normal[i] = cell->normal[i];
    view->dirty = cell->dirty;
    view->parent = cells.At(id >> 2)->parent;
    view->north = id;  // a view has no links of its own: this names its cell
}

// Brings every view handed out up to date with its cell.
void ZEB_QuadTree::RefreshViews()
{
    for (auto& entry : views) RefreshView(entry.first, entry.second.get());
}

QuadNode* ZEB_QuadTree::Child(const QuadNode* node, int quadrant) const
{
    if (node->level > 2) return Up(node->children[quadrant]);
    return node->level == 2 ? View(CellAt(node, quadrant)) : nullptr;
}

QuadNode* ZEB_QuadTree::North(const QuadNode* node) const
{
    return node->level == 1 ? View(CellNeighbour(ViewedCell(node), ToNorth)) : Up(node->north);
}

QuadNode* ZEB_QuadTree::South(const QuadNode* node) const
{
    return node->level == 1 ? View(CellNeighbour(ViewedCell(node), ToSouth)) : Up(node->south);
}

QuadNode* ZEB_QuadTree::East(const QuadNode* node) const
{
    return node->level == 1 ? View(CellNeighbour(ViewedCell(node), ToEast)) : Up(node->east);
}

QuadNode* ZEB_QuadTree::West(const QuadNode* node) const
{
    return node->level == 1 ? View(CellNeighbour(ViewedCell(node), ToWest)) : Up(node->west);
}

QuadNode* ZEB_QuadTree::Parent(const QuadNode* node) const
{
    return node->level == 1 ? CellParent(ViewedCell(node)) : Up(node->parent);
}

QuadNode* ZEB_QuadTree::NextInRow(const QuadNode* node) const
{
    return node->level == 1 ? View(NextCellInRow(ViewedCell(node))) : Up(node->nextInRow);
}

// ---- growth ----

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
        AddToCell(lastCellRecord, record);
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
                AddToCell(lastCellRecord, record);
                return;
            }
        }
    }
    SetLastCell(cell);
    AddToCell(lastCellRecord, record);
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

QuadNode* ZEB_QuadTree::InsertArea(const ZEB_Data* record, double x0, double y0, double x1, double y1)
{
    auto top = [this]() { return root ? root : View(rootCell); };
    if (!Takeable(record) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1) || x1 < x0 || y1 < y0)
        return top();
    // Every base cell under the box is visited: a box far wider than a cell
    // (a radius meant for another cell size) would take for ever.
    const double widest = MaxAreaCells * CellSize();
    if (!(x1 - x0 <= widest && y1 - y0 <= widest)) return top();
    const bool started = !root && !rootCell;
    if (started && !StartTree((x0 + x1) / 2.0, (y0 + y1) / 2.0)) return top();
    // The root's centre and half-size.
    auto centre = [this](double& cx, double& cy) {
        cx = root ? root->cx : originX;
        cy = root ? root->cy : originY;
        return halfSizes[TopLevel() - 1];
    };
    double cx, cy;
    double h = centre(cx, cy);
    bool reached = (cx - h <= x0 && cy - h <= y0) || GrowRoot(x0, y0, false);
    h = centre(cx, cy);
    reached = reached && ((cx + h >= x1 && cy + h >= y1) || GrowRoot(x1, y1, false));
    if (!reached) {
        if (started) Clear();  // the lone cell made for this box holds nothing
        return top();
    }
    if (!root) {
        // A tree of one cell: the cell takes the record, and goes when its
        // aggregate took nothing.
        QuadCell* cell = Cell(rootCell);
        AddToCell(cell, record);
        if (ZEB_DataHandler* handler = cell->Handler(); handler && handler->empty) {
            DropHandler(handler);
            cell->handler = nullptr;
            cell->SetStore(QuadNode::NoStore);
        }
        if (cell->Store() == QuadNode::NoStore) Clear();
        return top();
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
    auto visit = [&](int quadrant) {
        if (node->level == 2) {
            if (const uint32_t cell = MakeCell(node, quadrant)) AddToCell(Cell(cell), record);
        } else if (QuadNode* child = MakeChild(node, quadrant)) {
            AddToArea(child, record, box);
        }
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

// Removes a cell of parent whose handler took nothing.
void ZEB_QuadTree::PruneCell(QuadNode* parent, uint32_t id)
{
    QuadCell* cell = Cell(id);
    if (ZEB_DataHandler* handler = cell->Handler(); handler && handler->empty) {
        DropHandler(handler);
        cell->handler = nullptr;
        cell->SetStore(QuadNode::NoStore);
    }
    if (cell->Store() != QuadNode::NoStore) return;
    // The neighbours' normals used this cell: they are recomputed with the
    // parent's mean at the next update.
    QuadCell* north = Cell(CellNeighbour(id, ToNorth));
    QuadCell* west = Cell(CellNeighbour(id, ToWest));
    UnlinkCellFromRow(id);
    if (lastCell == id) SetLastCell(0);
    views.erase(id);
    if (originCell == id) originCell = 0;
    *cell = QuadCell();
    --cellCount;
    MarkDirty(parent);
    MarkCellDirty(north);
    MarkCellDirty(west);
}

// Removes, under node, the cells of the box whose handler took nothing and
// the nodes left without children; returns node or none when it went.
QuadNode* ZEB_QuadTree::Prune(QuadNode* node, const double box[4])
{
    auto visit = [&](int q) {
        if (node->level == 2) {
            if (const uint32_t cell = CellAt(node, q)) PruneCell(node, cell);
        } else if (QuadNode* child = Up(node->children[q])) {
            node->children[q] = Link(Prune(child, box));
        }
    };
    if (box[0] < node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NW);
        if (box[1] < node->cy) visit(QuadNode::SW);
    }
    if (box[2] > node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NE);
        if (box[1] < node->cy) visit(QuadNode::SE);
    }
    if (node->level == 2) {
        if (node->children[0] && !cells.At(node->children[0])->Empty()) return node;
        cells.Free(node->children[0]);
        node->children[0] = 0;
    } else if (node->children[0] || node->children[1] || node->children[2] || node->children[3]) {
        return node;
    }
    // The neighbours' normals used this node: they are recomputed with the
    // parent's mean at the next update.
    QuadNode* north = Up(node->north);
    QuadNode* west = Up(node->west);
    if (QuadNode* n = Up(node->east)) n->west = 0;
    if (west) west->east = 0;
    if (QuadNode* n = Up(node->south)) n->north = 0;
    if (north) north->south = 0;
    UnlinkFromRow(node);
    QuadNode* parent = Up(node->parent);
    FreeNode(node);
    MarkDirty(parent);
    MarkDirty(north);
    MarkDirty(west);
    return nullptr;
}

// ---- updates ----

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
// them.  The views handed out are brought up to date at the end.
void ZEB_QuadTree::UpdateValues(unsigned threads)
{
    if (!root) {
        QuadCell* cell = Cell(rootCell);
        if (!cell || !(cell->dirty & WaitsForValue)) return;
        RefreshCell(cell);
        PackUp(cell->normal);  // a lone cell has no neighbours to slope toward
        cell->dirty = 0;
        marked = 0;
        RefreshViews();
        return;
    }
    if (!(root->dirty & WaitsForValue)) return;
    const unsigned used =
        threads ? threads : unsigned(std::min<size_t>(ParallelFor::Threads(), std::max<size_t>(1, marked / NodesPerThread)));
    const bool parallel = used > 1;
    marked = 0;
    const std::vector<QuadNode*> subtrees =
        parallel ? MarkedSubtrees(SubtreesPerThread * used) : std::vector<QuadNode*>{root};
    const int cut = subtrees.front()->level;
    std::vector<Stale> stale(subtrees.size() + 1);
    auto eachSubtree = [&](const std::function<void(size_t)>& step) {
        ParallelFor::Run(subtrees.size(), 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) step(i);
        }, used);
    };
    eachSubtree([&](size_t i) { RefreshNode(subtrees[i]); });
    if (root->level > cut) RefreshNode(root);  // the subtrees are refreshed already
    eachSubtree([&](size_t i) { RefreshNormals(subtrees[i], 1, stale[i]); });
    if (root->level > cut) RefreshNormals(root, cut + 1, stale.back());
    for (const Stale& left : stale) {
        for (QuadNode* node : left.nodes) ComputeNormal(node);
        for (uint32_t cell : left.cells) ComputeCellNormal(cell);
    }
    eachSubtree([&](size_t i) { ClearMarks(subtrees[i], 1); });
    if (root->level > cut) ClearMarks(root, cut + 1);
    if (!views.empty()) RefreshViews();
}

// The marked nodes of the highest level that has at least wanted of them,
// or of level 2.  A marked node whose children are not is left to the part
// of the update above the cut, as its level is.
std::vector<QuadNode*> ZEB_QuadTree::MarkedSubtrees(size_t wanted) const
{
    std::vector<QuadNode*> nodes{root}, below;
    while (nodes.size() < wanted && nodes.front()->level > 2) {
        below.clear();
        for (const QuadNode* node : nodes)
            for (uint32_t link : node->children)
                if (QuadNode* child = Up(link); child && (child->dirty & WaitsForValue)) below.push_back(child);
        if (below.empty()) break;  // marked nodes whose children are not (a pruned child's parent)
        nodes.swap(below);
    }
    return nodes;
}

// A base cell's value is its aggregate's.
inline void ZEB_QuadTree::RefreshCell(QuadCell* cell)
{
    if (cell->Store() != QuadNode::NoStore) cell->value = CellValue(cell);
    cell->dirty = Refreshed;
}

// Post-order: a node's value is the mean of its children (base cells for a
// node of level 2, taken from its block).
void ZEB_QuadTree::RefreshNode(QuadNode* node)
{
    double sum = 0.0;
    int count = 0;
    if (node->level == 2) {
        if (QuadCellBlock* block = cells.At(node->children[0]))
            for (QuadCell& cell : block->cells) {
                if (!cell.IsPresent()) continue;
                if (cell.dirty & WaitsForValue) RefreshCell(&cell);
                sum += cell.value;
                ++count;
            }
    } else {
        for (uint32_t link : node->children) {
            if (!link) continue;
            QuadNode* child = Up(link);
            if (child->dirty & WaitsForValue) RefreshNode(child);
            sum += child->value;
            ++count;
        }
    }
    if (count) node->value = sum / count;
    node->dirty = Refreshed;
}

// The normal of node, a refreshed node, and of every refreshed node under
// it down to level lowest, from the final values; appends to stale their
// north and west neighbours that were not refreshed, whose normals slope
// towards them.  Writes only the normals of the nodes it visits.
void ZEB_QuadTree::RefreshNormals(QuadNode* node, int lowest, Stale& stale)
{
    ComputeNormal(node);
    QuadNode* north = Up(node->north);
    QuadNode* west = Up(node->west);
    if (north && !(north->dirty & Refreshed)) stale.nodes.push_back(north);
    if (west && !(west->dirty & Refreshed)) stale.nodes.push_back(west);
    if (node->level <= lowest) return;
    if (node->level == 2) {
        // The blocks beside are looked up once for the four cells.
        const uint32_t block = node->children[0];
        if (!block) return;
        uint32_t beside[4];
        BlocksBeside(node, beside);
        for (int q = 0; q < 4; ++q) {
            const uint32_t id = block * 4 + uint32_t(q);
            const QuadCell* cell = Cell(id);
            if (!cell->IsPresent() || !(cell->dirty & Refreshed)) continue;
            CellNormalFrom(id, CellBeside(block, beside, q, ToSouth), CellBeside(block, beside, q, ToEast));
            const uint32_t n = CellBeside(block, beside, q, ToNorth);
            const uint32_t w = CellBeside(block, beside, q, ToWest);
            if (n && !(Cell(n)->dirty & Refreshed)) stale.cells.push_back(n);
            if (w && !(Cell(w)->dirty & Refreshed)) stale.cells.push_back(w);
        }
        return;
    }
    for (uint32_t link : node->children)
        if (QuadNode* child = Up(link); child && (child->dirty & Refreshed)) RefreshNormals(child, lowest, stale);
}

// Clears the marks of node and of the refreshed nodes under it down to
// level lowest.
void ZEB_QuadTree::ClearMarks(QuadNode* node, int lowest)
{
    node->dirty = 0;
    if (node->level <= lowest) return;
    if (node->level == 2) {
        if (QuadCellBlock* block = cells.At(node->children[0]))
            for (QuadCell& cell : block->cells)
                if (cell.IsPresent() && (cell.dirty & Refreshed)) cell.dirty = 0;
        return;
    }
    for (uint32_t link : node->children)
        if (QuadNode* child = Up(link); child && (child->dirty & Refreshed)) ClearMarks(child, lowest);
}

namespace {
// The normal from the slopes toward the east and south neighbours, for a
// node of full size s.
inline void SlopeNormal(double s, double value, double east, double south, int16_t normal[3])
{
    const double a = value - east;
    const double b = south - value;
    const double d = std::sqrt(s * s + a * a + b * b);
    const double n[3] = {a / d, b / d, s / d};
    PackNormal(n, normal);
}
}  // namespace

// The normal from the slopes toward the east and south neighbours; flat when
// either is missing.
inline void ZEB_QuadTree::ComputeNormal(QuadNode* node)
{
    const QuadNode* south = Up(node->south);
    const QuadNode* east = Up(node->east);
    if (!south || !east) PackUp(node->normal);
    else SlopeNormal(halfSizes[node->level], node->value, east->value, south->value, node->normal);
}

// The same for a base cell.
void ZEB_QuadTree::ComputeCellNormal(uint32_t id)
{
    CellNormalFrom(id, CellNeighbour(id, ToSouth), CellNeighbour(id, ToEast));
}

// A base cell's normal from its south and east neighbours (0 for none).
inline void ZEB_QuadTree::CellNormalFrom(uint32_t id, uint32_t south, uint32_t east)
{
    QuadCell* cell = Cell(id);
    if (!south || !east) PackUp(cell->normal);
    else SlopeNormal(halfSizes[1], cell->value, Cell(east)->value, Cell(south)->value, cell->normal);
}

// ---- inspection ----

QuadNode* ZEB_QuadTree::Root()
{
    UpdateValues();
    return root ? root : View(rootCell);
}

QuadNode* ZEB_QuadTree::FindNode(unsigned char level, double x, double y)
{
    if (!TopContains(x, y)) return nullptr;
    UpdateValues();
    if (!root) return level == 1 ? View(rootCell) : nullptr;
    QuadNode* node = root;
    while (node && node->level > level && node->level > 2) node = Up(node->children[Quadrant(node, x, y)]);
    if (!node) return nullptr;
    if (node->level == level) return node;
    return level == 1 && node->level == 2 ? View(CellAt(node, Quadrant(node, x, y))) : nullptr;
}

bool ZEB_QuadTree::BaseValue(double x, double y, double& value)
{
    if (!TopContains(x, y)) return false;
    UpdateValues();
    uint32_t id = rootCell;
    for (const QuadNode* node = root; node;) {
        const int quadrant = Quadrant(node, x, y);
        if (node->level == 2) {
            id = CellAt(node, quadrant);
            break;
        }
        node = Up(node->children[quadrant]);
    }
    const QuadCell* cell = Cell(id);
    if (!cell || cell->Store() == QuadNode::NoStore) return false;
    value = cell->value;
    return true;
}

// ---- drawing ----

namespace {
// Appends the corners of a row's triangles, three a triangle, for nodes
// named by Ref (false for none).  For each node n with E its east and S its
// south neighbour: (n, E, E's south) when E has a south, else (n, S, E) when
// S exists; then (n, S, S's east) when S has an east, and, at a node
// without a west neighbour, (n, S, S's west) when S has a west.
template <class Ref, class Next, class Toward>
void CollectTriangles(Ref first, Next next, Toward toward, std::vector<Ref>& corners)
{
    auto triangle = [&corners](Ref a, Ref b, Ref c) {
        corners.push_back(a);
        corners.push_back(b);
        corners.push_back(c);
    };
    for (Ref n = first; n; n = next(n)) {
        const Ref e = toward(n, ToEast);
        const Ref s = toward(n, ToSouth);
        if (e) {
            if (const Ref es = toward(e, ToSouth)) triangle(n, e, es);
            else if (s) triangle(n, s, e);
        }
        if (s) {
            if (const Ref se = toward(s, ToEast)) triangle(n, s, se);
            if (!toward(n, ToWest))
                if (const Ref sw = toward(s, ToWest)) triangle(n, s, sw);
        }
    }
}

// A 16-bit normal component as immediate mode takes it, (2c + 1) / 65535,
// in single precision as the GL keeps its current normal.  Handing the GL
// 16-bit array components instead would convert them as c / 32767 and
// shade a few pixels differently.
inline float NormalComponent(int16_t c) { return (2.0f * c + 1.0f) * (1.0f / 65535.0f); }

// Fills vertices and indices from corners (positions in single precision,
// as the GL keeps a vertex given in double); vertex(ref, v) makes a corner's
// vertex.  A corner is looked up among the last few vertices made: the
// triangles of a row walk east, so a shared node recurs within a handful of
// corners.  A node missed there gets a second, equal vertex, which draws the
// same.
template <class Ref, class Vertex, class MakeVertex>
void IndexVertices(const std::vector<Ref>& corners, MakeVertex vertex, std::vector<Vertex>& vertices,
                   std::vector<uint32_t>& indices)
{
    constexpr int Recent = 8;
    Ref recentNode[Recent] = {};
    uint32_t recentIndex[Recent] = {};
    int next = 0;
    vertices.clear();
    indices.clear();
    for (const Ref n : corners) {
        int found = -1;
        for (int k = 0; k < Recent; ++k)
            if (recentNode[k] == n) found = k;
        if (found >= 0) {
            indices.push_back(recentIndex[found]);
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(vertices.size());
        vertices.emplace_back();
        vertex(n, vertices.back());
        indices.push_back(index);
        recentNode[next] = n;
        recentIndex[next] = index;
        next = (next + 1) % Recent;
    }
}

// Sets a vertex from a node's centre, height and normal.
template <class Vertex>
void SetVertex(Vertex& v, double cx, double cy, double value, const int16_t normal[3])
{
    v.position[0] = static_cast<float>(cx);
    v.position[1] = static_cast<float>(cy);
    v.position[2] = static_cast<float>(value);
    for (int i = 0; i < 3; ++i) v.normal[i] = NormalComponent(normal[i]);
}

// Draws indexed triangles from vertices as one array.
template <class Vertex>
void DrawTriangles(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), vertices[0].position);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), vertices[0].normal);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
    glPopClientAttrib();
}
}  // namespace

void ZEB_QuadTree::RowTriangles(const QuadNode* first, std::vector<const QuadNode*>& corners) const
{
    if (!first) return;
    if (first->level > 1) {
        CollectTriangles<const QuadNode*>(
            first, [this](const QuadNode* n) { return Up(n->nextInRow); },
            [this](const QuadNode* n, int direction) -> const QuadNode* { return Up(LinkToward(n, direction)); },
            corners);
        return;
    }
    std::vector<uint32_t> ids;
    CollectTriangles<uint32_t>(
        ViewedCell(first), [this](uint32_t id) { return NextCellInRow(id); },
        [this](uint32_t id, int direction) { return CellNeighbour(id, direction); }, ids);
    for (uint32_t id : ids) corners.push_back(View(id));
}

// One batch of triangles between the row and the row to its south, each
// vertex a node's (cx, cy, value) with its 16-bit normal.  The triangles go
// to GL as one indexed array rather than a call a vertex: the same vertices
// in the same order, but a node shared by neighbouring triangles is fetched
// and lit once, which is most of the cost in a software renderer.  The
// current normal is left as the last vertex's, as immediate mode leaves it.
void ZEB_QuadTree::DrawNodeRow(const QuadNode* first)
{
    rowCorners.clear();
    CollectTriangles<const QuadNode*>(
        first, [this](const QuadNode* n) { return Up(n->nextInRow); },
        [this](const QuadNode* n, int direction) -> const QuadNode* { return Up(LinkToward(n, direction)); },
        rowCorners);
    if (rowCorners.empty()) return;
    IndexVertices(
        rowCorners, [](const QuadNode* n, RowVertex& v) { SetVertex(v, n->cx, n->cy, n->value, n->normal); },
        rowVertices, rowIndices);
    DrawTriangles(rowVertices, rowIndices);
    glNormal3sv(rowCorners.back()->normal);
}

// The same for a row of base cells.
void ZEB_QuadTree::DrawCellRow(uint32_t first)
{
    rowCellCorners.clear();
    CollectTriangles<uint32_t>(
        first, [this](uint32_t id) { return NextCellInRow(id); },
        [this](uint32_t id, int direction) { return CellNeighbour(id, direction); }, rowCellCorners);
    if (rowCellCorners.empty()) return;
    IndexVertices(
        rowCellCorners,
        [this](uint32_t id, RowVertex& v) {
            double cx, cy;
            CellCentre(id, cx, cy);
            const QuadCell* cell = Cell(id);
            SetVertex(v, cx, cy, cell->value, cell->normal);
        },
        rowVertices, rowIndices);
    DrawTriangles(rowVertices, rowIndices);
    glNormal3sv(Cell(rowCellCorners.back())->normal);
}

void ZEB_QuadTree::DrawLevel(int level)
{
    drawCursor = nullptr;
    UpdateValues();
    level = LevelToDraw(level);
    if (level < 1) return;
    ++levelDraws;
    lastLevelDrawn = level;
    for (QuadRow* row = levelByNumber[level] ? levelByNumber[level]->rows : nullptr; row; row = row->next) {
        if (level == 1) DrawCellRow(row->first.cell);
        else DrawNodeRow(row->first.node);
    }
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
    if (!TopLevel() || !levelByNumber[1]) return 1;
    UpdateValues();
    if (!drawCursor) drawCursor = levelByNumber[1]->rows;
    if (!drawCursor) return 1;
    DrawCellRow(drawCursor->first.cell);
    ++rowDraws;
    drawCursor = drawCursor->next;
    return drawCursor ? 0 : 1;
}

void ZEB_QuadTree::DrawOutlines()
{
    if (!TopLevel()) return;
    glColor3f(1.0f, 1.0f, 1.0f);
    if (root) DrawOutline(root);
    else DrawCellOutline(rootCell);
}

namespace {
// One node's square, a loop at height z.
void DrawSquare(double cx, double cy, double h, double z)
{
    glBegin(GL_LINE_LOOP);
    glVertex3d(cx - h, cy - h, z);
    glVertex3d(cx + h, cy - h, z);
    glVertex3d(cx + h, cy + h, z);
    glVertex3d(cx - h, cy + h, z);
    glEnd();
}
// The order the outlines visit children in.
const int OutlineOrder[4] = {QuadNode::NE, QuadNode::NW, QuadNode::SE, QuadNode::SW};
}  // namespace

// Children in the order NE, NW, SE, SW.
void ZEB_QuadTree::DrawOutline(const QuadNode* node)
{
    DrawSquare(node->cx, node->cy, halfSizes[node->level - 1], outlineHeight * halfSizes[node->level]);
    for (int q : OutlineOrder) {
        if (node->level == 2) {
            if (const uint32_t cell = CellAt(node, q)) DrawCellOutline(cell);
        } else if (const QuadNode* child = Up(node->children[q])) {
            DrawOutline(child);
        }
    }
}

// A base cell's square, at the height of its level.
void ZEB_QuadTree::DrawCellOutline(uint32_t id)
{
    double cx, cy;
    CellCentre(id, cx, cy);
    DrawSquare(cx, cy, halfSizes[0], outlineHeight * halfSizes[1]);
}
