// ZEB_QuadTree: drawing a level, a base row at a time, and the outlines.
#include "soundings/ZEB_QuadTree.h"

#include <GL/gl.h>
#include <vector>

#include "soundings/QuadDirections.h"
#include "soundings/ZEB_Data.h"

using namespace QuadDirections;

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
    glShadeModel(GL_SMOOTH);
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
