// ZEB_QuadTree: drawing a level, a base row at a time, and the outlines.
#include "soundings/ZEB_QuadTree.h"

#include <GL/gl.h>
#include <vector>

#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeNeighbours.h"
#include "soundings/QuadRowMesh.h"
#include "soundings/ZEB_Data.h"

using namespace QuadDirections;

void ZEB_QuadTree::RowTriangles(const QuadNode* first, std::vector<const QuadNode*>& corners) const
{
    if (!first) return;
    if (first->level > 1) {
        QuadRowMesh::Collect<const QuadNode*>(
            first, [this](const QuadNode* n) { return Up(n->nextInRow); },
            [this](const QuadNode* n, int direction) -> const QuadNode* { return Up(LinkToward(n, direction)); },
            corners);
        return;
    }
    std::vector<uint32_t> ids;
    QuadRowMesh::Collect<uint32_t>(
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
    QuadRowMesh::Collect<const QuadNode*>(
        first, [this](const QuadNode* n) { return Up(n->nextInRow); },
        [this](const QuadNode* n, int direction) -> const QuadNode* { return Up(LinkToward(n, direction)); },
        rowCorners);
    if (rowCorners.empty()) return;
    mesh.Draw(rowCorners, [](const QuadNode* n, QuadRowMesh::Vertex& v) {
        QuadRowMesh::SetVertex(v, n->cx, n->cy, n->value, n->normal);
    });
    glNormal3sv(rowCorners.back()->normal);
}

// The same for a row of base cells.
void ZEB_QuadTree::DrawCellRow(uint32_t first)
{
    rowCellCorners.clear();
    QuadRowMesh::Collect<uint32_t>(
        first, [this](uint32_t id) { return NextCellInRow(id); },
        [this](uint32_t id, int direction) { return CellNeighbour(id, direction); }, rowCellCorners);
    if (rowCellCorners.empty()) return;
    mesh.Draw(rowCellCorners, [this](uint32_t id, QuadRowMesh::Vertex& v) {
        double cx, cy;
        CellCentre(id, cx, cy);
        const QuadCell* cell = Cell(id);
        QuadRowMesh::SetVertex(v, cx, cy, cell->value, cell->normal);
    });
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
