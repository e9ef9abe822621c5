// ZEB_QuadTree: a record over an area (the weighted average), and the
// pruning of the cells whose aggregate took nothing.
#include "soundings/ZEB_QuadTree.h"

#include <cmath>

#include "soundings/QuadCellAggregate.h"
#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"
#include "soundings/ZEB_Data.h"

using namespace QuadDirections;

static bool Takeable(const ZEB_Data* record) { return record && record->Takeable(); }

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
        if (QuadCellAggregate::DropIfEmpty(cell, blocks)) Clear();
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
    QuadDirections::EachQuadrantInBox(node, box, visit);
}

// Removes a cell of parent whose handler took nothing.
void ZEB_QuadTree::PruneCell(QuadNode* parent, uint32_t id)
{
    QuadCell* cell = Cell(id);
    if (!QuadCellAggregate::DropIfEmpty(cell, blocks)) return;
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
    QuadDirections::EachQuadrantInBox(node, box, visit);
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
