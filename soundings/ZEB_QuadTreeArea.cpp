// ZEB_QuadTree: a record over an area (the weighted average), and the
// pruning of the cells whose aggregate took nothing.
#include "soundings/ZEB_QuadTree.h"

#include <cmath>

#include "soundings/QuadCellAggregate.h"
#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"

using namespace QuadDirections;

static bool Takeable(const ZEB_Data* record) { return record && record->Takeable(); }

QuadNode* ZEB_QuadTree::InsertArea(const ZEB_Data* record, double x0, double y0, double x1, double y1)
{
    auto top = [this]() { return store.root ? store.root : views.View(store.rootCell); };
    if (!Takeable(record) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1) || x1 < x0 || y1 < y0)
        return top();
    // Every base cell under the box is visited: a box far wider than a cell
    // (a radius meant for another cell size) would take for ever.
    const double widest = MaxAreaCells * CellSize();
    if (!(x1 - x0 <= widest && y1 - y0 <= widest)) return top();
    const bool started = !store.root && !store.rootCell;
    if (started && !growth.StartTree((x0 + x1) / 2.0, (y0 + y1) / 2.0)) return top();
    // The root's centre and half-size.
    auto centre = [this](double& cx, double& cy) {
        cx = store.root ? store.root->cx : store.originX;
        cy = store.root ? store.root->cy : store.originY;
        return store.halfSizes[store.TopLevel() - 1];
    };
    double cx, cy;
    double h = centre(cx, cy);
    bool reached = (cx - h <= x0 && cy - h <= y0) || growth.GrowRoot(x0, y0, false);
    h = centre(cx, cy);
    reached = reached && ((cx + h >= x1 && cy + h >= y1) || growth.GrowRoot(x1, y1, false));
    if (!reached) {
        if (started) Clear();  // the lone cell made for this box holds nothing
        return top();
    }
    if (!store.root) {
        // A tree of one cell: the cell takes the record, and goes when its
        // aggregate took nothing.
        QuadCell* cell = store.Cell(store.rootCell);
        store.AddToCell(cell, record);
        if (QuadCellAggregate::DropIfEmpty(cell, store.blocks)) Clear();
        return top();
    }
    const double box[4] = {x0, y0, x1, y1};
    AddToArea(store.root, record, box);
    store.root = Prune(store.root, box);
    if (!store.root) Clear();
    return store.root;
}

// Visits the base cells under node that the box overlaps, making missing ones.
void ZEB_QuadTree::AddToArea(QuadNode* node, const ZEB_Data* record, const double box[4])
{
    auto visit = [&](int quadrant) {
        if (node->level == 2) {
            if (const uint32_t cell = growth.MakeCell(node, quadrant)) store.AddToCell(store.Cell(cell), record);
        } else if (QuadNode* child = growth.MakeChild(node, quadrant)) {
            AddToArea(child, record, box);
        }
    };
    QuadDirections::EachQuadrantInBox(node, box, visit);
}

// Removes a cell of parent whose handler took nothing.
void ZEB_QuadTree::PruneCell(QuadNode* parent, uint32_t id)
{
    QuadCell* cell = store.Cell(id);
    if (!QuadCellAggregate::DropIfEmpty(cell, store.blocks)) return;
    // The neighbours' normals used this cell: they are recomputed with the
    // parent's mean at the next update.
    QuadCell* north = store.Cell(store.CellNeighbour(id, ToNorth));
    QuadCell* west = store.Cell(store.CellNeighbour(id, ToWest));
    growth.UnlinkCellFromRow(id);
    locator.Forget(id);
    views.Erase(id);
    if (store.originCell == id) store.originCell = 0;
    *cell = QuadCell();
    --store.cellCount;
    store.MarkDirty(parent);
    store.MarkCellDirty(north);
    store.MarkCellDirty(west);
}

// Removes, under node, the cells of the box whose handler took nothing and
// the nodes left without children; returns node or none when it went.
QuadNode* ZEB_QuadTree::Prune(QuadNode* node, const double box[4])
{
    auto visit = [&](int q) {
        if (node->level == 2) {
            if (const uint32_t cell = store.CellAt(node, q)) PruneCell(node, cell);
        } else if (QuadNode* child = store.Up(node->children[q])) {
            node->children[q] = store.Link(Prune(child, box));
        }
    };
    QuadDirections::EachQuadrantInBox(node, box, visit);
    if (node->level == 2) {
        if (node->children[0] && !store.cells.At(node->children[0])->Empty()) return node;
        store.cells.Free(node->children[0]);
        node->children[0] = 0;
    } else if (node->children[0] || node->children[1] || node->children[2] || node->children[3]) {
        return node;
    }
    // The neighbours' normals used this node: they are recomputed with the
    // parent's mean at the next update.
    QuadNode* north = store.Up(node->north);
    QuadNode* west = store.Up(node->west);
    if (QuadNode* n = store.Up(node->east)) n->west = 0;
    if (west) west->east = 0;
    if (QuadNode* n = store.Up(node->south)) n->north = 0;
    if (north) north->south = 0;
    QuadNode* parent = store.Up(node->parent);
    growth.FreeNode(node);
    store.MarkDirty(parent);
    store.MarkDirty(north);
    store.MarkDirty(west);
    return nullptr;
}
