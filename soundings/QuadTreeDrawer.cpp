// QuadTreeDrawer: drawing a level, a base row, and the outlines.
#include "soundings/QuadTreeDrawer.h"

#include "soundings/QuadCellViews.h"
#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"
#include "soundings/QuadTreeStore.h"

using namespace QuadDirections;

void QuadTreeDrawer::RowTriangles(const QuadNode* first, std::vector<const QuadNode*>& corners) const
{
    if (!first) return;
    if (first->level > 1) {
        QuadRowMesh::Collect<const QuadNode*>(
            first, [this](const QuadNode* n) { return store.Up(n->nextInRow); },
            [this](const QuadNode* n, int direction) -> const QuadNode* { return store.Up(LinkToward(n, direction)); },
            corners);
        return;
    }
    std::vector<uint32_t> ids;
    QuadRowMesh::Collect<uint32_t>(
        QuadCellViews::ViewedCell(first), [this](uint32_t id) { return store.NextCellInRow(id); },
        [this](uint32_t id, int direction) { return store.CellNeighbour(id, direction); }, ids);
    for (uint32_t id : ids) corners.push_back(views.View(id));
}

// One batch of triangles between the row and the row to its south, each
// vertex a node's (cx, cy, value) with its 16-bit normal.  The triangles go
// out as one indexed array rather than a call a vertex: the same vertices
// in the same order, but a node shared by neighbouring triangles is fetched
// and lit once, which is most of the cost in a software renderer.  The
// current normal is left as the last vertex's, as immediate mode leaves it.
void QuadTreeDrawer::DrawNodeRow(const QuadNode* first, QuadDrawSink& sink)
{
    rowCorners.clear();
    QuadRowMesh::Collect<const QuadNode*>(
        first, [this](const QuadNode* n) { return store.Up(n->nextInRow); },
        [this](const QuadNode* n, int direction) -> const QuadNode* { return store.Up(LinkToward(n, direction)); },
        rowCorners);
    if (rowCorners.empty()) return;
    mesh.Build(rowCorners, [](const QuadNode* n, QuadRowMesh::Vertex& v) {
        QuadRowMesh::SetVertex(v, n->cx, n->cy, n->value, n->normal);
    });
    sink.Triangles(mesh.Vertices(), mesh.Indices());
    sink.Normal(rowCorners.back()->normal);
}

// The same for a row of base cells.
void QuadTreeDrawer::DrawCellRow(uint32_t first, QuadDrawSink& sink)
{
    rowCellCorners.clear();
    QuadRowMesh::Collect<uint32_t>(
        first, [this](uint32_t id) { return store.NextCellInRow(id); },
        [this](uint32_t id, int direction) { return store.CellNeighbour(id, direction); }, rowCellCorners);
    if (rowCellCorners.empty()) return;
    mesh.Build(rowCellCorners, [this](uint32_t id, QuadRowMesh::Vertex& v) {
        double cx, cy;
        store.CellCentre(id, cx, cy);
        const QuadCell* cell = store.Cell(id);
        QuadRowMesh::SetVertex(v, cx, cy, cell->value, cell->normal);
    });
    sink.Triangles(mesh.Vertices(), mesh.Indices());
    sink.Normal(store.Cell(rowCellCorners.back())->normal);
}

void QuadTreeDrawer::DrawLevel(int level, QuadDrawSink& sink)
{
    for (const QuadRow* row = store.levelByNumber[level] ? store.levelByNumber[level]->rows : nullptr; row;
         row = row->next) {
        if (level == 1) DrawCellRow(row->first.cell, sink);
        else DrawNodeRow(row->first.node, sink);
    }
}

void QuadTreeDrawer::DrawOutlines(double height, QuadDrawSink& sink)
{
    if (!store.TopLevel()) return;
    sink.BeginOutlines();
    if (store.root) DrawOutline(store.root, height, sink);
    else DrawCellOutline(store.rootCell, height, sink);
}

namespace {
// The order the outlines visit children in.
const int OutlineOrder[4] = {QuadNode::NE, QuadNode::NW, QuadNode::SE, QuadNode::SW};
}  // namespace

// Children in the order NE, NW, SE, SW.
void QuadTreeDrawer::DrawOutline(const QuadNode* node, double height, QuadDrawSink& sink)
{
    sink.Square(node->cx, node->cy, store.halfSizes[node->level - 1], height * store.halfSizes[node->level]);
    for (int q : OutlineOrder) {
        if (node->level == 2) {
            if (const uint32_t cell = store.CellAt(node, q)) DrawCellOutline(cell, height, sink);
        } else if (const QuadNode* child = store.Up(node->children[q])) {
            DrawOutline(child, height, sink);
        }
    }
}

// A base cell's square, at the height of its level.
void QuadTreeDrawer::DrawCellOutline(uint32_t id, double height, QuadDrawSink& sink)
{
    double cx, cy;
    store.CellCentre(id, cx, cy);
    sink.Square(cx, cy, store.halfSizes[0], height * store.halfSizes[1]);
}
