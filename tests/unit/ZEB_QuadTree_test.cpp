// The sounding quadtree: growth, cells, rows and neighbours, means passed up,
// normals, area insertion with pruning, and the progressive row cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "GlTestContext.h"
#include "soundings/ZEB_Data.h"
#include "soundings/QuadDrawSink.h"
#include "soundings/ZEB_QuadTree.h"

namespace {

void Point(ZEB_QuadTree& tree, double x, double y, float z)
{
    TERN_LAB::XYZPoint record(static_cast<float>(x), static_cast<float>(y), z);
    tree.Insert(&record, x, y);
}

void Mean(ZEB_QuadTree& tree, double x, double y, float z)
{
    XYZPointAvg record(static_cast<float>(x), static_cast<float>(y), z);
    tree.Insert(&record, x, y);
}

void Weighted(ZEB_QuadTree& tree, double x, double y, float z, double r)
{
    XYZPointWA record(static_cast<float>(x), static_cast<float>(y), z, r);
    tree.InsertArea(&record, x - r, y - r, x + r, y + r);
}

int16_t Scaled(double v) { return static_cast<int16_t>(v * 32767.0); }

// Checks every structural rule of the tree against a lookup by position and a
// recomputation of values and normals from scratch.
void CheckTree(ZEB_QuadTree& tree)
{
    QuadNode* root = tree.Root();
    if (!root) {
        EXPECT_EQ(tree.TopLevel(), 0);
        return;
    }
    size_t seen = 0;
    int expectLevel = tree.TopLevel();
    for (QuadLevel* level = tree.Levels(); level; level = level->next, --expectLevel) {
        ASSERT_EQ(level->level, expectLevel);
        const size_t seenBefore = seen;
        std::set<double> rowsCy;
        for (QuadRow* row = level->rows; row; row = row->next) {
            ASSERT_NE(row->first, nullptr);
            EXPECT_TRUE(rowsCy.insert(row->first->cy).second) << "two rows of one cy";
            for (QuadNode* n = row->first; n; n = tree.NextInRow(n)) {
                ++seen;
                EXPECT_EQ(n->level, level->level);
                EXPECT_EQ(n->cy, row->first->cy);
                if (QuadNode* next = tree.NextInRow(n)) {
                    EXPECT_LT(n->cx, next->cx);
                }
                const double s = tree.FullSize(n->level);
                EXPECT_EQ(tree.North(n), tree.FindNode(n->level, n->cx, n->cy + s));
                EXPECT_EQ(tree.South(n), tree.FindNode(n->level, n->cx, n->cy - s));
                EXPECT_EQ(tree.East(n), tree.FindNode(n->level, n->cx + s, n->cy));
                EXPECT_EQ(tree.West(n), tree.FindNode(n->level, n->cx - s, n->cy));
                EXPECT_EQ(n, tree.FindNode(n->level, n->cx, n->cy));
                double sum = 0;
                int count = 0;
                for (int q = 0; q < 4; ++q)
                    if (QuadNode* c = tree.Child(n, q)) {
                        EXPECT_EQ(tree.Parent(c), n);
                        sum += c->value, ++count;
                    }
                if (n->Holds()) {
                    EXPECT_DOUBLE_EQ(n->value, ZEB_QuadTree::CellValue(n));
                } else if (count) {
                    EXPECT_NEAR(n->value, sum / count, 1e-9 * (1 + std::fabs(n->value)));
                }
                if (tree.East(n) && tree.South(n)) {
                    const double a = n->value - tree.East(n)->value, b = tree.South(n)->value - n->value;
                    const double d = std::sqrt(s * s + a * a + b * b);
                    EXPECT_EQ(n->normal[0], Scaled(a / d));
                    EXPECT_EQ(n->normal[1], Scaled(b / d));
                    EXPECT_EQ(n->normal[2], Scaled(s / d));
                } else {
                    EXPECT_EQ(n->normal[0], 0);
                    EXPECT_EQ(n->normal[1], 0);
                    EXPECT_EQ(n->normal[2], 32767);
                }
            }
        }
        EXPECT_EQ(tree.LevelNodes(level->level), seen - seenBefore) << "level " << int(level->level);
    }
    EXPECT_EQ(expectLevel, 0);
    EXPECT_EQ(seen, tree.NodeCount());
}

TEST(SoundingQuadTree, FirstPointIsBaseRootCentredOnIt)
{
    ZEB_QuadTree tree(2.0);
    EXPECT_EQ(tree.TopLevel(), 0);
    EXPECT_EQ(tree.DrawNextRow(), 1);
    Point(tree, 10.5, 20.25, -7);
    QuadNode* root = tree.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->level, 1);
    EXPECT_EQ(root->cx, 10.5);
    EXPECT_EQ(root->cy, 20.25);
    EXPECT_DOUBLE_EQ(root->value, -7);
    ASSERT_NE(tree.Levels(), nullptr);
    EXPECT_EQ(tree.Levels()->rows->first, root);

    // Inside the same cell: the same handler, now holding two soundings.
    ZEB_DataHandler* handler = root->handler;
    Point(tree, 11.4, 19.3, -9);
    EXPECT_EQ(tree.Root(), root);
    EXPECT_EQ(root->handler, handler);
    EXPECT_EQ(static_cast<XYZPointHandler*>(handler)->Count(), 2);
    EXPECT_DOUBLE_EQ(tree.Root()->value, -9);  // ordered -7 -9: position 1
    CheckTree(tree);
}

TEST(SoundingQuadTree, GrowsUpwardTowardOutsidePoints)
{
    ZEB_QuadTree tree(1.0);
    Point(tree, 0, 0, 1);
    // The upper x edge of the root's square lies outside it.
    Point(tree, 0.5, 0, 3);
    EXPECT_EQ(tree.TopLevel(), 2);
    QuadNode* root = tree.Root();
    EXPECT_EQ(root->cx, 0.5);
    EXPECT_EQ(root->cy, 0.5);
    EXPECT_NE(tree.Child(root, QuadNode::SW), nullptr);  // the old root
    EXPECT_NE(tree.Child(root, QuadNode::SE), nullptr);
    EXPECT_DOUBLE_EQ(root->value, 2.0);
    // Far away, below and to the west: several levels at once.
    Point(tree, -40, -33, 5);
    EXPECT_GE(tree.TopLevel(), 7);
    ASSERT_NE(tree.FindBaseCell(-40, -33), nullptr);
    EXPECT_NE(tree.FindBaseCell(0, 0), nullptr);
    EXPECT_EQ(tree.FindBaseCell(-20, -20), nullptr);
    CheckTree(tree);
}

TEST(SoundingQuadTree, PathHoldsMeanOfChildren)
{
    ZEB_QuadTree tree(1.0);
    const double pts[][3] = {{0, 0, 4}, {1, 0, 8}, {0, 1, 2}, {3, 3, 10}, {1, 1, 6}};
    for (const auto& p : pts) Mean(tree, p[0], p[1], static_cast<float>(p[2]));
    QuadNode* cell = tree.FindBaseCell(0, 0);
    ASSERT_NE(cell, nullptr);
    // The level-2 cell over (0..1, 0..1) holds the four base cells.
    QuadNode* two = tree.Parent(cell);
    ASSERT_NE(two, nullptr);
    EXPECT_DOUBLE_EQ(two->value, (4 + 8 + 2 + 6) / 4.0);
    for (QuadNode* n = cell; tree.Parent(n); n = tree.Parent(n)) {
        double sum = 0;
        int count = 0;
        for (int q = 0; q < 4; ++q)
            if (QuadNode* c = tree.Child(tree.Parent(n), q)) sum += c->value, ++count;
        EXPECT_DOUBLE_EQ(tree.Parent(n)->value, sum / count);
    }
    // A later point changes the path again.
    Mean(tree, 0.2, 0.2, 0);
    EXPECT_DOUBLE_EQ(tree.FindBaseCell(0, 0)->value, 2.0);
    EXPECT_DOUBLE_EQ(tree.FindNode(2, 0, 0)->value, (2 + 8 + 2 + 6) / 4.0);
    CheckTree(tree);
}

TEST(SoundingQuadTree, NormalsFromEastAndSouth)
{
    ZEB_QuadTree tree(2.0);
    Mean(tree, 0, 0, 1);
    Mean(tree, 2, 0, 3);
    Mean(tree, 0, -2, 4);
    Mean(tree, 2, -2, 0);
    QuadNode* nw = tree.FindBaseCell(0, 0);
    ASSERT_NE(nw, nullptr);
    ASSERT_NE(tree.East(nw), nullptr);
    ASSERT_NE(tree.South(nw), nullptr);
    // a = 1 - 3, b = 4 - 1, s = 2.
    const double d = std::sqrt(4.0 + 4.0 + 9.0);
    EXPECT_EQ(nw->normal[0], Scaled(-2 / d));
    EXPECT_EQ(nw->normal[1], Scaled(3 / d));
    EXPECT_EQ(nw->normal[2], Scaled(2 / d));
    QuadNode* se = tree.FindBaseCell(2, -2);
    EXPECT_EQ(se->normal[0], 0);
    EXPECT_EQ(se->normal[2], 32767);
    // A change of the east cell reaches its west neighbour's normal.
    Mean(tree, 2, 0, 13);  // east mean is now 8
    const double a = 1 - 8.0, d2 = std::sqrt(4.0 + a * a + 9.0);
    EXPECT_EQ(tree.FindBaseCell(0, 0)->normal[0], Scaled(a / d2));
    CheckTree(tree);
}

TEST(SoundingQuadTree, RowsAndNeighboursStayConsistent)
{
    ZEB_QuadTree tree(1.5);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-60, 60);
    for (int i = 0; i < 3000; ++i) Point(tree, coordinate(random), coordinate(random), static_cast<float>(i % 17));
    // A survey line in both directions, as swaths arrive.
    for (int i = 0; i < 400; ++i) Mean(tree, 100 - i * 0.7, 80 + (i % 5), 1);
    CheckTree(tree);
    EXPECT_GT(tree.TopLevel(), 6);
}

TEST(SoundingQuadTree, AreaInsertionPrunesUnreachedCells)
{
    ZEB_QuadTree tree(1.0);
    // The first record reaches its own cell centre only.
    Weighted(tree, 0, 0, 5, 0.4);
    ASSERT_NE(tree.Root(), nullptr);
    const size_t nodes = tree.NodeCount();
    EXPECT_DOUBLE_EQ(tree.FindBaseCell(0, 0)->value, 5);
    // A record between centres reaches none of them: nothing new stays.
    Weighted(tree, 3.5, 3.5, 9, 0.6);
    EXPECT_EQ(tree.FindBaseCell(3.5, 3.5), nullptr);
    EXPECT_EQ(tree.FindBaseCell(3.2, 3.2), nullptr);
    EXPECT_GT(tree.TopLevel(), 1);  // the root grew to hold the box
    EXPECT_EQ(tree.NodeCount(), nodes + tree.TopLevel() - 1u);
    CheckTree(tree);
    // The ancestors' means count only the cells that stay.
    Weighted(tree, 2, 0, 7, 0.5);
    CheckTree(tree);
    // A wide record weights every centre within its radius.
    Weighted(tree, 0, 0, 1, 2.0);
    QuadNode* centre = tree.FindBaseCell(0, 0);
    ASSERT_NE(centre, nullptr);
    EXPECT_DOUBLE_EQ(centre->value, (5 * (1 - 0 / 0.4) + 1 * 1.0) / 2.0);
    EXPECT_NE(tree.FindBaseCell(1, 1), nullptr);      // distance 1.41 < 2
    EXPECT_EQ(tree.FindBaseCell(2, 2), nullptr);      // distance 2.83: pruned
    CheckTree(tree);
}

// A box beyond the lone cell grows a level above it, and the cell moves to
// its quadrant of the new block: the next sounding in the cell's square
// (found by the last cell's bounds, without a search) still reaches it.
TEST(SoundingQuadTree, LoneCellMovedByGrowthStaysTheLastCell)
{
    struct Case {
        double bx, by;  // the box's centre, beyond the lone cell
    };
    const Case cases[] = {{5.2, 5.2}, {-5.2, 5.2}, {5.2, -5.2}, {-5.2, -5.2}};
    for (const Case& c : cases) {
        ZEB_QuadTree tree(1.0);
        Mean(tree, 0, 0, 1);
        ASSERT_EQ(tree.TopLevel(), 1);
        Weighted(tree, c.bx, c.by, 9, 0.4);  // reaches no cell centre
        ASSERT_GT(tree.TopLevel(), 1);
        Mean(tree, 0.1, 0.1, 3);
        const QuadNode* cell = tree.FindBaseCell(0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_DOUBLE_EQ(cell->value, 2.0) << c.bx << " " << c.by;
        CheckTree(tree);
    }
}

TEST(SoundingQuadTree, AreaInsertionOnEmptyTreeReachingNothingLeavesItEmpty)
{
    ZEB_QuadTree tree(1.0);
    // The box's own centre is the lone cell's centre, so the record lies
    // off it.
    XYZPointWA record(0.9f, 0.5f, 3.0f, 0.1);
    EXPECT_EQ(tree.InsertArea(&record, 0.4, 0.4, 0.6, 0.6), nullptr);
    EXPECT_EQ(tree.TopLevel(), 0);
    EXPECT_EQ(tree.NodeCount(), 0u);
    Weighted(tree, 5, 5, 2, 0.5);
    EXPECT_EQ(tree.TopLevel(), 1);
    CheckTree(tree);
}

TEST(SoundingQuadTree, AreaInsertionKeepsSoundingsOfOtherHandlers)
{
    ZEB_QuadTree tree(1.0);
    Point(tree, 0, 0, 4);
    Weighted(tree, 0.3, 0.3, 9, 0.2);  // reaches no centre
    ASSERT_NE(tree.FindBaseCell(0, 0), nullptr);
    EXPECT_DOUBLE_EQ(tree.FindBaseCell(0, 0)->value, 4);
}

TEST(SoundingQuadTree, ProgressiveRowsInCreationOrder)
{
    ZEB_QuadTree tree(1.0);
    Mean(tree, 0, 5, 1);
    Mean(tree, 0, 0, 1);
    Mean(tree, 3, 5, 1);
    Mean(tree, 0, 9, 1);
    QuadRow* rows = tree.Level(1)->rows;
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->first->cy, 5);
    EXPECT_EQ(tree.NextInRow(rows->first)->cx, 3);
    EXPECT_EQ(rows->next->first->cy, 0);
    EXPECT_EQ(rows->next->next->first->cy, 9);
    EXPECT_EQ(rows->next->next->next, nullptr);
    EXPECT_EQ(tree.DrawNextRow(), 0);
    EXPECT_EQ(tree.DrawCursor(), rows->next);
    EXPECT_EQ(tree.DrawNextRow(), 0);
    EXPECT_EQ(tree.DrawNextRow(), 1);
    // After completion the next call starts over; a level drawing restarts too.
    EXPECT_EQ(tree.DrawNextRow(), 0);
    tree.DrawLevel(1);
    EXPECT_EQ(tree.DrawCursor(), nullptr);
    EXPECT_EQ(tree.DrawNextRow(), 0);
    EXPECT_EQ(tree.DrawCursor(), rows->next);
}

// The triangles of a row, by the rule of the row drawing: (n, E, E's south)
// or else (n, S, E); (n, S, S's east); at a row's west end (n, S, S's west).
TEST(SoundingQuadTree, RowTrianglesFollowTheNeighbours)
{
    ZEB_QuadTree tree(2.0);
    // Rows at y 2 (x 2, 4), 0 (x 0, 2, 4) and -2 (x 0).
    const double cells[][2] = {{0, 0}, {2, 0}, {4, 0}, {2, 2}, {4, 2}, {0, -2}};
    for (const auto& p : cells) Mean(tree, p[0], p[1], 1);
    tree.UpdateValues();
    struct Case {
        double cy;
        std::vector<std::pair<double, double>> corners;
    };
    const Case cases[] = {
        {2, {{2, 2}, {4, 2}, {4, 0}, {2, 2}, {2, 0}, {4, 0}, {2, 2}, {2, 0}, {0, 0}}},
        {0, {{0, 0}, {0, -2}, {2, 0}}},
        {-2, {}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(tree.Level(1)->rowByCy.Find(c.cy), nullptr);
        const QuadNode* first = tree.Level(1)->rowByCy.Find(c.cy)->first;
        std::vector<const QuadNode*> corners;
        tree.RowTriangles(first, corners);
        ASSERT_EQ(corners.size(), c.corners.size()) << "row " << c.cy;
        for (size_t i = 0; i < corners.size(); ++i) {
            EXPECT_EQ(corners[i]->cx, c.corners[i].first) << "row " << c.cy << " corner " << i;
            EXPECT_EQ(corners[i]->cy, c.corners[i].second) << "row " << c.cy << " corner " << i;
        }
    }
}

// The rows drawn through arrays shade every pixel as the same triangles
// given a vertex and a 16-bit normal at a time, and leave the same normal.
TEST(SoundingQuadTree, RowsDrawAsImmediateModeWould)
{
    GlTestContext gl(64);
    if (!gl.Ok()) GTEST_SKIP() << "no display";
    ZEB_QuadTree tree(1.0);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> height(-3.0f, 3.0f);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if ((x * 7 + y * 3) % 11 != 0) Mean(tree, x, y, height(random));
    tree.UpdateValues();
    glViewport(0, 0, 64, 64);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 12, -1, 12, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30.0f, 1.0f, 0.2f, 0.0f);
    auto pixels = [] {
        std::vector<unsigned char> p(64 * 64 * 4);
        glFinish();
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    auto currentNormal = [] {
        std::vector<float> n(3);
        glGetFloatv(GL_CURRENT_NORMAL, n.data());
        return n;
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    tree.DrawLevel(1);
    while (!tree.DrawNextRow()) {}
    const std::vector<unsigned char> drawn = pixels();
    const std::vector<float> drawnNormal = currentNormal();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int pass = 0; pass < 2; ++pass)  // the level, then the progressive rows
        for (QuadRow* row = tree.Level(1)->rows; row; row = row->next) {
            std::vector<const QuadNode*> corners;
            tree.RowTriangles(row->first, corners);
            glBegin(GL_TRIANGLES);
            for (const QuadNode* n : corners) {
                glNormal3s(n->normal[0], n->normal[1], n->normal[2]);
                glVertex3d(n->cx, n->cy, n->value);
            }
            glEnd();
        }
    EXPECT_TRUE(drawn == pixels());
    EXPECT_EQ(drawnNormal, currentNormal());
    size_t lit = 0;
    for (size_t i = 0; i < drawn.size(); i += 4) lit += drawn[i] > 0;
    EXPECT_GT(lit, drawn.size() / 16) << "the surface covers the view";
}

namespace {
// Keeps what the tree's drawing emits, each row's triangles as their corners'
// vertices.
struct RecordingSink : QuadDrawSink {
    struct Corner {
        float position[3];
        float normal[3];
        bool operator==(const Corner& o) const
        {
            return std::memcmp(position, o.position, sizeof position) == 0 &&
                   std::memcmp(normal, o.normal, sizeof normal) == 0;
        }
    };
    struct Loop {
        double cx, cy, h, z;
        bool operator<(const Loop& o) const
        {
            return std::tie(cx, cy, h, z) < std::tie(o.cx, o.cy, o.h, o.z);
        }
        bool operator==(const Loop& o) const { return !(*this < o) && !(o < *this); }
    };
    std::vector<std::vector<Corner>> rows;
    std::vector<std::vector<int16_t>> normals;  // after each row
    int outlines = 0;
    std::vector<Loop> squares;

    void Triangles(const std::vector<QuadRowMesh::Vertex>& vertices, const std::vector<uint32_t>& indices) override
    {
        std::vector<Corner> corners;
        for (uint32_t i : indices) {
            Corner c;
            std::memcpy(c.position, vertices.at(i).position, sizeof c.position);
            std::memcpy(c.normal, vertices.at(i).normal, sizeof c.normal);
            corners.push_back(c);
        }
        rows.push_back(corners);
    }
    void Normal(const int16_t normal[3]) override { normals.push_back({normal[0], normal[1], normal[2]}); }
    void BeginOutlines() override { ++outlines; }
    void Square(double cx, double cy, double h, double z) override { squares.push_back({cx, cy, h, z}); }
};

// The vertex a node makes: its centre and height in single precision, its
// 16-bit normal as immediate mode takes one.
RecordingSink::Corner CornerOf(const QuadNode* n)
{
    RecordingSink::Corner c{{float(n->cx), float(n->cy), float(n->value)}, {}};
    for (int i = 0; i < 3; ++i) c.normal[i] = (2.0f * n->normal[i] + 1.0f) * (1.0f / 65535.0f);
    return c;
}
}  // namespace

// Every level the tree draws emits, for each row with triangles, exactly the
// corners RowTriangles names, as their nodes' vertices, and then leaves the
// row's last normal; the progressive rows emit the base level the same way.
TEST(SoundingQuadTree, LevelsDrawRowByRowThroughTheSink)
{
    ZEB_QuadTree tree(1.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> height(-3.0f, 3.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((x * 5 + y * 3) % 7 != 0) Mean(tree, x, y, height(random));
    ASSERT_GE(tree.TopLevel(), 5);
    auto expected = [&tree](int level) {
        RecordingSink sink;
        for (QuadRow* row = tree.Level(static_cast<unsigned char>(level))->rows; row; row = row->next) {
            std::vector<const QuadNode*> corners;
            tree.RowTriangles(row->first, corners);
            if (corners.empty()) continue;
            std::vector<RecordingSink::Corner> drawn;
            for (const QuadNode* n : corners) drawn.push_back(CornerOf(n));
            sink.rows.push_back(drawn);
            const int16_t* last = corners.back()->normal;
            sink.normals.push_back({last[0], last[1], last[2]});
        }
        return sink;
    };
    for (int level = 1; level < tree.TopLevel(); ++level) {
        tree.UpdateValues();
        const RecordingSink want = expected(level);
        if (level <= 3) {  // the upper levels may be too few for a triangle
            ASSERT_FALSE(want.rows.empty()) << "level " << level;
        }
        RecordingSink got;
        const unsigned long draws = tree.LevelDraws();
        tree.DrawLevel(level, got);
        EXPECT_EQ(tree.LevelDraws(), draws + 1);
        EXPECT_EQ(tree.LastLevelDrawn(), level);
        EXPECT_TRUE(got.rows == want.rows) << "level " << level;
        EXPECT_EQ(got.normals, want.normals) << "level " << level;
        EXPECT_TRUE(got.squares.empty());
    }
    RecordingSink rows;
    const unsigned long rowDraws = tree.RowDraws();
    int steps = 1;
    while (!tree.DrawNextRow(rows)) ++steps;
    int baseRows = 0;
    for (QuadRow* row = tree.Level(1)->rows; row; row = row->next) ++baseRows;
    EXPECT_EQ(steps, baseRows);
    EXPECT_EQ(tree.RowDraws(), rowDraws + baseRows);
    const RecordingSink base = expected(1);
    EXPECT_TRUE(rows.rows == base.rows);
    EXPECT_EQ(rows.normals, base.normals);
}

// The outlines are one square for every node, base cells included, at its
// level's half-size and at a height that grows with the level, the root's
// first.
TEST(SoundingQuadTree, OutlinesSquareEveryNodeAtItsLevelsHeight)
{
    ZEB_QuadTree tree(2.0);
    RecordingSink empty;
    tree.DrawOutlines(empty);
    EXPECT_EQ(empty.outlines, 0);
    EXPECT_TRUE(empty.squares.empty());
    const double points[][2] = {{0, 0}, {2, 0}, {9, 4}, {-6, 13}, {30, -7}};
    for (const auto& p : points) Mean(tree, p[0], p[1], 1);
    tree.outlineHeight = 3.0f;
    RecordingSink sink;
    tree.DrawOutlines(sink);
    EXPECT_EQ(sink.outlines, 1);
    ASSERT_EQ(sink.squares.size(), tree.NodeCount());
    std::set<RecordingSink::Loop> want;
    for (QuadLevel* level = tree.Levels(); level; level = level->next)
        for (QuadRow* row = level->rows; row; row = row->next)
            for (QuadNode* n = row->first; n; n = tree.NextInRow(n))
                want.insert({n->cx, n->cy, tree.HalfSize(n->level), 3.0 * tree.FullSize(n->level)});
    const std::set<RecordingSink::Loop> got(sink.squares.begin(), sink.squares.end());
    EXPECT_TRUE(got == want);
    const QuadNode* root = tree.Root();
    EXPECT_EQ(sink.squares.front().cx, root->cx);
    EXPECT_EQ(sink.squares.front().h, tree.HalfSize(root->level));
}

TEST(SoundingQuadTree, LevelDrawnBelowTheRoot)
{
    ZEB_QuadTree tree(1.0);
    EXPECT_EQ(tree.LevelToDraw(3), 0);  // empty
    Mean(tree, 0, 0, 1);
    EXPECT_EQ(tree.LevelToDraw(1), 0);  // one level: nothing
    Mean(tree, 20, 20, 1);
    ASSERT_EQ(tree.TopLevel(), 6);
    const int cases[][2] = {{3, 3}, {5, 5}, {6, 5}, {9, 5}, {1, 1}, {0, 0}, {-2, 0}};
    for (const auto& c : cases) EXPECT_EQ(tree.LevelToDraw(c[0]), c[1]) << c[0];
}

TEST(SoundingQuadTree, IgnoresNonFiniteCoordinates)
{
    ZEB_QuadTree tree(1.0);
    Point(tree, 0, 0, 1);
    Point(tree, NAN, 0, 1);
    Point(tree, 0, INFINITY, 1);
    Weighted(tree, NAN, 0, 1, 1);
    EXPECT_EQ(tree.TopLevel(), 1);
    EXPECT_EQ(tree.NodeCount(), 1u);
    // A height that is not a number would spoil the cell and every mean above it.
    Point(tree, 0.2, 0, NAN);
    Mean(tree, 5, 5, INFINITY);
    Weighted(tree, 0, 0, NAN, 1);
    EXPECT_EQ(tree.NodeCount(), 1u);
    EXPECT_DOUBLE_EQ(tree.Root()->value, 1);
}

// Points and boxes the tree cannot take are refused whole, at once, and
// leave the tree as it was.
TEST(SoundingQuadTree, RefusesWhatItCannotReach)
{
    ZEB_QuadTree tree(1.0);
    Point(tree, 0, 0, 1);
    Point(tree, 1e300, 0, 1);        // beyond the 255 levels
    Point(tree, -1.7e308, 1e308, 1);  // a centre a double cannot hold
    Weighted(tree, 1e300, 0, 1, 1);
    Weighted(tree, 0, 0, 1, 200);      // a square 400 cells wide
    Weighted(tree, 0, 0, 1, -1);       // a reversed box
    EXPECT_EQ(tree.TopLevel(), 1);
    EXPECT_EQ(tree.NodeCount(), 1u);
    // What is within reach still grows the tree.
    Point(tree, 1e9, 0, 2);
    EXPECT_GT(tree.TopLevel(), 25);
    CheckTree(tree);
    // A box on an empty tree that cannot be taken leaves it empty.
    ZEB_QuadTree empty(1.0);
    Weighted(empty, 0, 0, 1, 1000);
    EXPECT_EQ(empty.Root(), nullptr);
    EXPECT_EQ(empty.NodeCount(), 0u);
    // A tree whose cells have no size takes its first point and no other.
    ZEB_QuadTree flat(0.0);
    Point(flat, 0, 0, 1);
    Point(flat, 5, 5, 1);
    EXPECT_EQ(flat.TopLevel(), 1);
}

// A tree that has used up its nodes takes the soundings that fall in cells
// it has and ignores the others whole: no branch is left holding nothing,
// and every value is the mean of what the tree took.
TEST(SoundingQuadTree, FullTreeIgnoresWhatNeedsNewNodes)
{
    ZEB_QuadTree tree(1.0, QuadNodeArena::ChunkRecords);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) Mean(tree, x, y, float(x + y));
    for (int y = 0; y < 80; y += 3) Weighted(tree, 120, y, 1, 2);  // areas beyond the full tree
    Point(tree, 5000, 5000, 1);                                   // growth beyond it
    EXPECT_LT(tree.NodeCount(), QuadNodeArena::ChunkRecords);
    EXPECT_GT(tree.NodeCount(), QuadNodeArena::ChunkRecords - 20);
    CheckTree(tree);
    for (QuadLevel* level = tree.Levels(); level; level = level->next)
        for (QuadRow* row = level->rows; row; row = row->next)
            for (QuadNode* n = row->first; n; n = tree.NextInRow(n)) {
                if (n->level == 1) {
                    EXPECT_TRUE(n->Holds()) << n->cx << " " << n->cy;
                } else {
                    int children = 0;
                    for (int q = 0; q < 4; ++q) children += tree.Child(n, q) != nullptr;
                    EXPECT_GT(children, 0) << n->cx << " " << n->cy;
                }
            }
    // A cell the tree has still takes soundings.
    const QuadNode* first = tree.FindBaseCell(0, 0);
    ASSERT_NE(first, nullptr);
    Mean(tree, 0.2, 0.2, 10);
    EXPECT_DOUBLE_EQ(tree.FindBaseCell(0, 0)->value, 5);
}

// The mean and the shallowest height kept in a cell's record answer, bit for
// bit, what their handlers answer for the same records, whatever classes the
// later records are of (streams may change their handler while the shared
// tree keeps its cells); the median keeps its handler.
TEST(SoundingQuadTree, CellsKeepSimpleAggregatesAsTheirHandlersWould)
{
    struct Case {
        const char* name;
        QuadNode::Store store;
    };
    const Case cases[] = {{"sa", QuadNode::MeanStore}, {"min", QuadNode::ShallowestStore}, {"s", QuadNode::HandlerStore}};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> height(-80.0f, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&](int kind, float z) -> std::unique_ptr<ZEB_PointData> {
            switch (kind) {
            case 0:
                return std::string(c.name) == "sa"    ? std::unique_ptr<ZEB_PointData>(new XYZPointAvg(0.5f, 0.5f, z))
                       : std::string(c.name) == "min" ? std::unique_ptr<ZEB_PointData>(new XYZPointMin(0.5f, 0.5f, z))
                                                      : std::unique_ptr<ZEB_PointData>(new TERN_LAB::XYZPoint(0.5f, 0.5f, z));
            case 1:
                return std::unique_ptr<ZEB_PointData>(new TERN_LAB::XYZPoint(0.5f, 0.5f, z));
            case 2:
                return std::unique_ptr<ZEB_PointData>(new XYZPointAvg(0.5f, 0.5f, z));
            default:
                return std::unique_ptr<ZEB_PointData>(new XYZPointWA(0.5f, 0.5f, z, 0.4));
            }
        };
        for (int cell = 0; cell < 40; ++cell) {
            ZEB_QuadTree tree(1.0);
            std::unique_ptr<ZEB_DataHandler> handler;
            const int records = 1 + cell * 3;
            for (int i = 0; i < records; ++i) {
                // The cell's first records are of the case's class; later
                // ones of any class, from cell 20 on.
                const int kind = cell < 20 || i < 3 ? 0 : int(random() % 4);
                const std::unique_ptr<ZEB_PointData> record = make(kind, height(random));
                if (!handler) handler.reset(record->CreateHandler(nullptr));
                handler->Add(record.get());
                if (kind == 3) tree.InsertArea(record.get(), 0.1, 0.1, 0.9, 0.9);
                else tree.Insert(record.get(), 0.5, 0.5);
            }
            QuadNode* node = tree.FindBaseCell(0.5, 0.5);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->store, c.store);
            EXPECT_TRUE(node->Holds());
            EXPECT_EQ(node->Handler() != nullptr, c.store == QuadNode::HandlerStore);
            const double expected = handler->GetValue();
            EXPECT_EQ(std::memcmp(&node->value, &expected, sizeof expected), 0) << node->value << " " << expected;
            EXPECT_EQ(ZEB_QuadTree::CellValue(node), expected);
        }
    }
}

namespace {
// Feeds the same random soundings, of every record class and with areas
// that prune, to every tree given, in rounds over parts of a field so that
// each update changes some subtrees and leaves their neighbours be; calls
// round(r) after each round.
template <typename Round>
void FeedRounds(std::vector<ZEB_QuadTree*> trees, int rounds, Round round)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int r = 0; r < rounds; ++r) {
        const double x0 = 300 * unit(random), y0 = 300 * unit(random), side = 20 + 150 * unit(random);
        const int count = r == 0 ? 60000 : 4000;
        for (int i = 0; i < count; ++i) {
            const double x = r == 0 ? 400 * unit(random) : x0 + side * unit(random);
            const double y = r == 0 ? 400 * unit(random) : y0 + side * unit(random);
            const float z = static_cast<float>(-40 + 20 * std::sin(x / 30) + unit(random));
            const int kind = int(random() % 8);
            for (ZEB_QuadTree* tree : trees) {
                if (kind == 7) Weighted(*tree, x, y, z, 0.6);
                else if (kind >= 4) Mean(*tree, x, y, z);
                else if (kind >= 2) Point(*tree, x, y, z);
                else {
                    XYZPointMin record(static_cast<float>(x), static_cast<float>(y), z);
                    tree->Insert(&record, x, y);
                }
            }
        }
        round(r);
    }
}
}  // namespace

// An update cut into subtrees on several threads gives every node the
// value, normal and cleared mark that the update in order on one thread
// gives, bit for bit, round after round.
TEST(SoundingQuadTree, ParallelUpdateMatchesTheSerialOne)
{
    ZEB_QuadTree serial(1.0), parallel(1.0);
    FeedRounds({&serial, &parallel}, 6, [&](int r) {
        SCOPED_TRACE(r);
        serial.UpdateValues(1);
        parallel.UpdateValues(4);
        ASSERT_EQ(serial.NodeCount(), parallel.NodeCount());
        ASSERT_EQ(serial.TopLevel(), parallel.TopLevel());
        size_t compared = 0, differing = 0;
        for (QuadLevel *a = serial.Levels(), *b = parallel.Levels(); a && b; a = a->next, b = b->next)
            for (QuadRow *ra = a->rows, *rb = b->rows; ra && rb; ra = ra->next, rb = rb->next)
                for (QuadNode *na = ra->first, *nb = rb->first; na && nb;
                     na = serial.NextInRow(na), nb = parallel.NextInRow(nb)) {
                    ++compared;
                    ASSERT_EQ(na->cx, nb->cx);
                    ASSERT_EQ(na->cy, nb->cy);
                    if (std::memcmp(&na->value, &nb->value, sizeof na->value) != 0 ||
                        std::memcmp(na->normal, nb->normal, sizeof na->normal) != 0 || na->dirty != nb->dirty ||
                        nb->dirty != 0)
                        ++differing;
                }
        EXPECT_EQ(compared, serial.NodeCount());
        EXPECT_EQ(differing, 0u);
    });
    EXPECT_GT(parallel.TopLevel(), 6);
    CheckTree(parallel);
}

// A swath whose pings waver across columns of cells, so that consecutive
// soundings step into every one of the last cell's eight neighbours (and
// jump back at each ping's start), puts each sounding into the cell that a
// lookup from the root finds for it, whatever the neighbour its cell was
// reached through.
TEST(SoundingQuadTree, SwathSoundingsReachTheirOwnCells)
{
    ZEB_QuadTree tree(1.0);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> waver(-0.35, 0.35);
    std::vector<std::pair<double, double>> soundings;
    for (int ping = 0; ping < 120; ++ping)
        for (int beam = 0; beam < 40; ++beam) {
            // Pings every 0.25 m with beams every 0.25 m, both wavering by
            // more than a beam: steps go sideways, forward and diagonally.
            const double x = 0.25 * ping + waver(random);
            const double y = 0.25 * beam + waver(random);
            soundings.emplace_back(x, y);
            Point(tree, x, y, static_cast<float>(beam));
        }
    std::map<const QuadNode*, int> expected;
    for (const auto& [x, y] : soundings) {
        const QuadNode* cell = tree.FindBaseCell(x, y);
        ASSERT_NE(cell, nullptr);
        ++expected[cell];
    }
    size_t cells = 0;
    for (QuadRow* row = tree.Level(1)->rows; row; row = row->next)
        for (QuadNode* n = row->first; n; n = tree.NextInRow(n), ++cells)
            EXPECT_EQ(static_cast<XYZPointHandler*>(n->Handler())->Count(), expected[n]) << n->cx << " " << n->cy;
    EXPECT_EQ(cells, expected.size());
    CheckTree(tree);
}

// Node numbers stand for their records both ways; freed records are reused
// and a full arena answers 0.
TEST(SoundingQuadTree, ArenaNumbersItsRecords)
{
    QuadNodeArena arena(QuadNodeArena::ChunkRecords * 2);
    EXPECT_EQ(arena.At(0), nullptr);
    EXPECT_EQ(arena.IndexOf(nullptr), 0u);
    std::vector<uint32_t> made;
    for (uint32_t index; (index = arena.New()) != 0;) made.push_back(index);
    ASSERT_EQ(made.size(), QuadNodeArena::ChunkRecords * 2 - 1);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i], i + 1);
        EXPECT_EQ(arena.IndexOf(arena.At(made[i])), made[i]);
    }
    arena.At(made[7])->value = 3.5;
    EXPECT_FALSE(arena.HasRoom(1));
    arena.Free(made[7]);
    EXPECT_TRUE(arena.HasRoom(1));
    EXPECT_EQ(arena.New(), made[7]);
    EXPECT_EQ(arena.At(made[7])->value, 0.0);  // fresh again
    EXPECT_EQ(arena.Count(), made.size());
    arena.Clear();
    EXPECT_EQ(arena.Count(), 0u);
    EXPECT_EQ(arena.New(), 1u);
}

// A few records take a piece of memory of tens of kilobytes, not a huge
// page; the pieces double up to one huge page, and from there the arena
// grows a huge page at a time, always covering every record handed out.
TEST(SoundingQuadTree, ArenaCommitsLittleForFewRecords)
{
    QuadNodeArena arena;
    EXPECT_EQ(arena.CommittedBytes(), 0u);
    ASSERT_NE(arena.New(), 0u);
    EXPECT_EQ(arena.CommittedBytes(), QuadNodeArena::FirstCommitBytes);
    std::vector<size_t> pieces{arena.CommittedBytes()};
    for (size_t made = 1; arena.CommittedBytes() < 3 * QuadNodeArena::CommitBytes; ++made) {
        const uint32_t index = arena.New();
        ASSERT_EQ(index, made + 1);
        ASSERT_GE(arena.CommittedBytes(), (index + 1) * sizeof(QuadNode));
        arena.At(index)->value = 1.0;  // the record is memory to write
        const size_t before = std::accumulate(pieces.begin(), pieces.end(), size_t(0));
        if (arena.CommittedBytes() != before) pieces.push_back(arena.CommittedBytes() - before);
    }
    const std::vector<size_t> expected{64 << 10, 64 << 10, 128 << 10, 256 << 10, 512 << 10, 1 << 20, 2 << 20, 2 << 20};
    EXPECT_EQ(pieces, expected);
}

// The row table finds what a map would through many entries, removals and
// growth, -0 and 0 being one row.
TEST(SoundingQuadTree, RowTableKeepsEveryRow)
{
    QuadRowTable table;
    std::map<double, QuadRow*> expected;
    std::vector<QuadRow> rows(4000);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 2999);
    for (int step = 0; step < 20000; ++step) {
        const double cy = 0.5 + 2.0 * pick(random) - 3000.0;  // row centres of 2 m cells
        if (step % 3 == 2) {
            table.Erase(cy);
            expected.erase(cy);
        } else if (!expected.count(cy)) {
            QuadRow* row = &rows[size_t(step) % rows.size()];
            table.Insert(cy, row);
            expected[cy] = row;
        }
        if (step % 997 == 0)
            for (int k = 0; k < 3000; ++k) {
                const double y = 0.5 + 2.0 * k - 3000.0;
                const auto found = expected.find(y);
                ASSERT_EQ(table.Find(y), found == expected.end() ? nullptr : found->second) << y;
            }
    }
    EXPECT_EQ(table.Size(), expected.size());
    QuadRowTable zero;
    zero.Insert(-0.0, &rows[0]);
    EXPECT_EQ(zero.Find(0.0), &rows[0]);
    zero.Erase(0.0);
    EXPECT_EQ(zero.Find(-0.0), nullptr);
    EXPECT_EQ(zero.Size(), 0u);
}

}  // namespace

// The tree's first cell keeps the centre it was made with, as the levels
// above keep theirs, while its neighbours take their parents' centres moved
// by half a cell: where the two differ in the last bits, the first cell has
// a row of its own (rows are by exact centre y), and lookups, rows and
// links agree.
TEST(SoundingQuadTree, FirstCellKeepsItsCentreAndRow)
{
    ZEB_QuadTree tree(1.0);
    Mean(tree, 0, 0.3, 1);
    Mean(tree, 1.0, 0.3, 2);  // grows the root to (0.5, 0.8): 0.8 - 0.5 is not 0.3
    const double neighbourCy = (0.3 + 0.5) - 0.5;
    ASSERT_NE(neighbourCy, 0.3);
    const QuadNode* first = tree.FindBaseCell(0, 0.3);
    const QuadNode* east = tree.FindBaseCell(1.0, 0.3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(first->cx, 0.0);
    EXPECT_EQ(first->cy, 0.3);
    EXPECT_EQ(east->cy, neighbourCy);
    EXPECT_EQ(tree.East(first), east);
    EXPECT_EQ(tree.LevelNodes(1), 2u);
    EXPECT_NE(tree.Level(1)->rowByCy.Find(0.3), nullptr);
    EXPECT_NE(tree.Level(1)->rowByCy.Find(neighbourCy), nullptr);
    // Soundings next to the first cell's west and east sides reach the
    // cells that a lookup finds for them.
    Mean(tree, -0.49, 0.3, 3);
    Mean(tree, 1.49, 0.3, 4);
    EXPECT_DOUBLE_EQ(tree.FindBaseCell(0, 0.3)->value, 2);
    EXPECT_DOUBLE_EQ(tree.FindBaseCell(1.0, 0.3)->value, 3);
    CheckTree(tree);
}

// The height a stream reports at a point is its base cell's value; where
// there is no cell (inside the tree or beyond it) there is nothing, as the
// cell's view answers.
TEST(SoundingQuadTree, BaseValueAnswersHeldCellsOnly)
{
    ZEB_QuadTree tree(1.0);
    double value = -1;
    EXPECT_FALSE(tree.BaseValue(0, 0, value));
    Mean(tree, 0, 0, 6);
    EXPECT_TRUE(tree.BaseValue(0.2, -0.4, value));  // the lone cell
    EXPECT_EQ(value, 6);
    Mean(tree, 0.2, 0.2, 8);
    Mean(tree, 3, 3, 1);
    struct Case {
        double x, y;
        bool held;
        double value;
    };
    const Case cases[] = {{0, 0, true, 7}, {3.2, 2.8, true, 1}, {1, 1, false, 0}, {30, 30, false, 0}, {-3, 3, false, 0}};
    for (const Case& c : cases) {
        value = -1;
        EXPECT_EQ(tree.BaseValue(c.x, c.y, value), c.held) << c.x << " " << c.y;
        if (c.held) {
            EXPECT_EQ(value, c.value) << c.x << " " << c.y;
        }
        const QuadNode* cell = tree.FindBaseCell(c.x, c.y);
        EXPECT_EQ(cell && cell->Holds(), c.held) << c.x << " " << c.y;
    }
}

// A cell whose nearest western neighbour in its row lies far along a row
// of nodes whose cells all sit on the other side (north or south) is still
// put at its place in its row, found through the row itself.
TEST(SoundingQuadTree, CellFarAlongItsRowFindsItsPlace)
{
    ZEB_QuadTree tree(1.0);
    for (int x = 0; x < 400; ++x) Mean(tree, x + 0.5, 0.5, float(x % 5));  // one row of cells
    const double otherY = tree.FindNode(2, 0.5, 0.5)->cy < 0.5 ? -0.5 : 1.5;  // the other side of their nodes
    const int order[] = {3, 399, 200, 350, 120, 397, 4};
    for (int x : order) Mean(tree, x + 0.5, otherY, 1);
    QuadRow* row = tree.Level(1)->rowByCy.Find(tree.FindBaseCell(3.5, otherY)->cy);
    ASSERT_NE(row, nullptr);
    std::vector<double> xs;
    for (QuadNode* n = row->first; n; n = tree.NextInRow(n)) xs.push_back(n->cx);
    EXPECT_EQ(xs, (std::vector<double>{3.5, 4.5, 120.5, 200.5, 350.5, 397.5, 399.5}));
    CheckTree(tree);
}

namespace {
// What a base cell holds, as the user reads it back: its value (bit for
// bit), its aggregate and how many soundings it took.
struct CellHolds {
    uint64_t valueBits;
    int store;
    long count;
    bool operator==(const CellHolds& o) const
    {
        return valueBits == o.valueBits && store == o.store && count == o.count;
    }
};

// The base cells by their column and row from the first cell, whose centre
// is (x0, y0): centres worked out along different paths of growth may differ
// in their last bits.
std::map<std::pair<long, long>, CellHolds> BaseCells(ZEB_QuadTree& tree, double x0, double y0)
{
    std::map<std::pair<long, long>, CellHolds> out;
    tree.UpdateValues(1);
    if (!tree.Level(1)) return out;
    for (QuadRow* row = tree.Level(1)->rows; row; row = row->next)
        for (QuadNode* n = row->first; n; n = tree.NextInRow(n)) {
            CellHolds h{};
            std::memcpy(&h.valueBits, &n->value, sizeof n->value);
            h.store = n->store;
            h.count = n->store == QuadNode::MeanStore ? n->mean.count
                      : n->Handler()                  ? long(static_cast<XYZPointHandler*>(n->Handler())->Count())
                                                      : -1;
            const double size = tree.CellSize();
            EXPECT_TRUE(out.emplace(std::make_pair(std::lround((n->cx - x0) / size), std::lround((n->cy - y0) / size)), h)
                            .second);
        }
    return out;
}
}  // namespace

// Soundings in any order grid into the same cells with the same aggregates:
// a survey's lines in ping order, then the same soundings shuffled (the
// first kept first, as it places the grid), and in reverse; shuffled again
// with the tree told of the soundings to come, or of the wrong ones.  Shuffled, most
// soundings land far from the last cell and find their cell's parent
// through the index of parents, made as the tree grows every way.
TEST(SoundingQuadTree, AnyOrderGridsTheSameCells)
{
    struct Case {
        const char* name;
        int kind;  // 0 median, 1 mean, 2 shallowest
    };
    const Case cases[] = {{"s", 0}, {"sa", 1}, {"min", 2}};
    std::mt19937 random(41);
    std::uniform_real_distribution<double> waver(-0.2, 0.2);
    struct Sounding {
        double x, y;
        float z;
    };
    std::vector<Sounding> survey;
    // Lawnmower lines of 64 beams, 0.25 m apart, along x both ways, that
    // start in the middle of the field so that the tree grows west, east,
    // north and south.
    for (int line = 0; line < 8; ++line) {
        const double yc = (line % 2 ? 1 : -1) * (8.0 * (line / 2) + 4.0);
        for (int ping = 0; ping < 400; ++ping) {
            const double along = (line % 2 ? ping : -ping) * 0.25;
            for (int beam = 0; beam < 64; ++beam) {
                const double x = along + waver(random), y = yc + (beam - 32) * 0.25 + waver(random);
                survey.push_back({x, y, static_cast<float>(-30 + 5 * std::sin(x / 7) + waver(random))});
            }
        }
    }
    std::vector<Sounding> shuffled = survey;
    std::shuffle(shuffled.begin() + 1, shuffled.end(), random);
    std::vector<Sounding> reshuffled = shuffled;
    std::shuffle(reshuffled.begin() + 1, reshuffled.end(), random);
    std::vector<Sounding> reversed(survey.rbegin(), survey.rend());
    std::swap(reversed.front(), *std::find_if(reversed.begin(), reversed.end(), [&](const Sounding& s) {
        return s.x == survey[0].x && s.y == survey[0].y;
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ahead: what the tree is told will come, as a batch's gridder tells
        // it (none: nothing).
        auto grid = [&](const std::vector<Sounding>& soundings, ZEB_QuadTree& tree,
                        const std::vector<Sounding>* ahead = nullptr) {
            for (size_t i = 0; i < soundings.size(); ++i) {
                const Sounding& s = soundings[i];
                if (ahead && i + ZEB_QuadTree::ForeseeAhead < ahead->size())
                    tree.Foresee((*ahead)[i + ZEB_QuadTree::ForeseeAhead].x, (*ahead)[i + ZEB_QuadTree::ForeseeAhead].y);
                if (c.kind == 0) Point(tree, s.x, s.y, s.z);
                else if (c.kind == 1) Mean(tree, s.x, s.y, s.z);
                else {
                    XYZPointMin record(static_cast<float>(s.x), static_cast<float>(s.y), s.z);
                    tree.Insert(&record, s.x, s.y);
                }
            }
        };
        ZEB_QuadTree inOrder(1.0), anyOrder(1.0), backward(1.0), foreseen(1.0), misled(1.0);
        grid(survey, inOrder);
        grid(shuffled, anyOrder);
        grid(reversed, backward);
        grid(shuffled, foreseen, &shuffled);
        // Told of the wrong soundings (the same ones in another order), the
        // tree must still put each where it belongs.
        grid(shuffled, misled, &reshuffled);
        const double x0 = survey[0].x, y0 = survey[0].y;
        const auto expected = BaseCells(inOrder, x0, y0);
        ASSERT_GT(expected.size(), 5000u);
        EXPECT_TRUE(BaseCells(anyOrder, x0, y0) == expected);
        EXPECT_TRUE(BaseCells(backward, x0, y0) == expected);
        EXPECT_TRUE(BaseCells(foreseen, x0, y0) == expected);
        EXPECT_TRUE(BaseCells(misled, x0, y0) == expected);
        EXPECT_EQ(anyOrder.LevelNodes(1), inOrder.LevelNodes(1));
        // Each sounding went to the cell that holds it in ping order.
        for (size_t i = 0; i < shuffled.size(); i += 7) {
            const QuadNode* a = anyOrder.FindBaseCell(shuffled[i].x, shuffled[i].y);
            const QuadNode* b = inOrder.FindBaseCell(shuffled[i].x, shuffled[i].y);
            ASSERT_TRUE(a && b);
            ASSERT_NEAR(a->cx, b->cx, 1e-9);
            ASSERT_NEAR(a->cy, b->cy, 1e-9);
        }
        CheckTree(anyOrder);
        CheckTree(misled);
    }
}
