// ZEB_QuadTree: making and clearing the tree, its node records, the start
// of a base cell's aggregate (QuadCellAggregate), the views of base cells it hands out and its
// inspection.  The insertion path, growth, base cells and rows, area
// insertion, value updates and drawing each have a source of their own
// (QuadTreeInsert, QuadTreeGrowth, QuadTreeCells, QuadTreeArea,
// QuadTreeUpdate, QuadTreeDraw).
#include "soundings/ZEB_QuadTree.h"

#include <algorithm>
#include <cstdio>

#include "soundings/QuadCellAggregate.h"
#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"
#include "soundings/ZEB_Data.h"

using namespace QuadDirections;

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
    drawCursor = nullptr;
    marked = 0;
    SetLastCell(0);
    views.clear();
    parents.Clear();
    arena.Clear();
    cells.Clear();
    blocks.Clear();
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

// Starts the cell's aggregate with its first record; a handler is told the
// cell's centre.
void ZEB_QuadTree::StartCell(QuadCell* cell, const ZEB_Data* record)
{
    if (QuadCellAggregate::StartInRecord(cell, record)) return;
    double cx, cy;
    CellCentre(cells.IdOf(cell), cx, cy);
    QuadCellAggregate::StartHandler(cell, record, cx, cy, blocks);
}

double ZEB_QuadTree::CellValue(const QuadNode* cell)
{
    return QuadCellAggregate::Value(cell->level == 1 ? cell->store : QuadNode::NoStore, *cell);
}

// The same for a cell's own record.
double ZEB_QuadTree::CellValue(const QuadCell* cell) { return QuadCellAggregate::Value(cell->Store(), *cell); }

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
