// ZEB_QuadTree: grids scattered soundings into square base cells of one size
// and keeps every coarser level above them, so that a sounding surface can be
// drawn at any level of detail and refined row by row.  Base cells hold one
// aggregate each (a handler of their own, or the mean or shallowest height in
// their own record); coarser cells take the mean of their children.  The tree
// grows upward as records arrive outside it, up to 255 levels and as many
// nodes as it was made for.  Base cells, three nodes in four, are kept four
// to a block that their level-2 parent names (QuadCell, QuadCellArena), in
// 32 bytes a cell; the levels above keep a node record (QuadNode,
// QuadNodeArena) of 80.
//
// A sounding outside the last cell is looked for among its neighbours, then,
// once soundings have come far from one another, through an index of the
// level-2 nodes by their place (QuadNodeIndex), else by a climb from the
// last cell; a batch's gridder may tell the tree of the soundings to come
// (Foresee) so that their memory is on its way before they are inserted.
//
// Values and normals are brought up to date lazily: an insertion marks the
// path from its cell to the root, and the next drawing (or UpdateValues)
// recomputes each marked node once, bottom-up.  The result is the same as
// updating every ancestor after every insertion, at a cost per sounding that
// does not grow with the height of the tree.
#ifndef KV_SOUNDINGS_ZEB_QUADTREE_H
#define KV_SOUNDINGS_ZEB_QUADTREE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "soundings/PointBlocks.h"
#include "soundings/QuadCell.h"
#include "soundings/QuadCellAggregate.h"
#include "soundings/QuadCellArena.h"
#include "soundings/QuadForesight.h"
#include "soundings/QuadNode.h"
#include "soundings/QuadNodeArena.h"
#include "soundings/QuadNodeIndex.h"
#include "soundings/QuadRowMesh.h"
#include "soundings/QuadRowTable.h"
#include "soundings/ZEB_Data.h"

class ZEB_QuadTree;

// The first node of a row: a node of the upper levels, or, in a row of base
// cells, a cell by its number, which callers see as a node (see
// ZEB_QuadTree::Child).
struct QuadRowFirst {
    QuadNode* node = nullptr;  // rows above the base level
    uint32_t cell = 0;         // rows of base cells
    const ZEB_QuadTree* tree = nullptr;

    // The row's first node; a base cell's is its view.
    operator QuadNode*() const;
    QuadNode* operator->() const { return *this; }
};

// All nodes of one level with the same cy, in order of cx.
struct QuadRow {
    QuadRowFirst first;
    QuadRow* next = nullptr;
    QuadRow* prev = nullptr;
};

// One level: its rows in order of creation, and the next lower level.
struct QuadLevel {
    uint8_t level = 0;
    QuadRow* rows = nullptr;
    QuadRow* lastRow = nullptr;
    QuadLevel* next = nullptr;
    size_t nodes = 0;  // in all its rows
    QuadRowTable rowByCy;
};

class ZEB_QuadTree {
public:
    // An empty tree of base cells cellSize wide, of fewer than mostNodes
    // nodes (base cells included); prints the node record size on the
    // error stream.
    explicit ZEB_QuadTree(double cellSize, size_t mostNodes = QuadNodeArena::MostRecords);
    ~ZEB_QuadTree();
    ZEB_QuadTree(const ZEB_QuadTree&) = delete;
    ZEB_QuadTree& operator=(const ZEB_QuadTree&) = delete;

    // Adds a record at a point (the caller keeps the record).  Points with
    // non-finite coordinates or height, beyond the 255 levels the tree can
    // hold, or needing nodes when the tree has no more, are ignored and leave
    // the tree as it was.
    void Insert(const ZEB_Data* record, double x, double y)
    {
        // Soundings come in runs within one cell, so the last cell is tried
        // first, here, by its bounds; a coordinate that is not a number
        // fails every comparison and takes the full path.
        if (lastX0 <= x && x < lastX1 && lastY0 <= y && y < lastY1 && record && record->Takeable())
            AddToLastCell(record);
        else
            InsertElsewhere(record, x, y);
    }
    // Tells the tree that a point record at (x, y) will come some
    // ForeseeAhead insertions from now: a caller that has a batch of
    // soundings calls this for the one that far ahead before each Insert,
    // and the records the insertion will read (the index slot, the cell's
    // parent, its record, its handler and the handler's points) are asked
    // of the memory a step at a time, so that soundings in no particular
    // order wait for one another's misses together rather than in turn.
    // Changes nothing the tree answers.
    void Foresee(double x, double y)
    {
        // Only soundings that find their cells through the index of parents
        // wait for the memory (see IndexedParent); in ping order there is none.
        if (!parents.Started()) return;
        size_t at;
        bool away;
        if (foresight.Count(x, y, at, away)) ForeseeStages(at, x, y, away);
    }
    static constexpr size_t ForeseeAhead = QuadForesight::Ahead;

    // Adds a record to every base cell that the box overlaps, removes the
    // cells whose aggregator took nothing, and returns the root (none when
    // the tree is left empty).  A box wider than MaxAreaCells base cells, or
    // one the tree cannot grow to reach, is ignored.
    QuadNode* InsertArea(const ZEB_Data* record, double x0, double y0, double x1, double y1);

    // Draws one level as a smooth-shaded surface (a level at or above the
    // root's draws the level below the root; below 1 draws nothing) and
    // restarts progressive drawing.
    void DrawLevel(int level);
    // The level DrawLevel(level) draws; 0 for nothing.
    int LevelToDraw(int level) const;
    // Draws the next base-level row; returns 1 when nothing more is to be
    // drawn (also on an empty tree), else 0.
    int DrawNextRow();
    // Draws every node's square as a white loop, coarser levels higher.
    void DrawOutlines();
    // Appends to corners the nodes of the triangles DrawRow draws for the
    // row that starts at first, three a triangle, in drawing order.
    void RowTriangles(const QuadNode* first, std::vector<const QuadNode*>& corners) const;

    // A node's links as nodes (none where the link is empty; no children
    // below the base level's parents).  Base cells are kept in blocks of
    // their own (QuadCell), not as nodes: what these hand out for a base
    // cell is a view of it, one for each cell for as long as the cell
    // lives, brought up to date whenever the tree hands it out and after
    // each update of values.  The tree's own work never makes views.
    QuadNode* Child(const QuadNode* node, int quadrant) const;
    QuadNode* North(const QuadNode* node) const;
    QuadNode* South(const QuadNode* node) const;
    QuadNode* East(const QuadNode* node) const;
    QuadNode* West(const QuadNode* node) const;
    QuadNode* Parent(const QuadNode* node) const;
    QuadNode* NextInRow(const QuadNode* node) const;

    // The root's level, 0 when the tree is empty.
    unsigned char TopLevel() const { return root ? root->level : rootCell ? 1 : 0; }
    // Brings every changed value and normal up to date.  A large update
    // runs on several cores, over subtrees that share nothing; threads
    // bounds the threads (1: in order on this thread, the reference; above
    // 1: on that many whatever the size; 0: one for every few tens of
    // thousands of changed nodes, up to the number of cores).  The result
    // is the same bit for bit.
    void UpdateValues(unsigned threads = 0);
    // The height a base cell's aggregate answers (0 when it took nothing).
    static double CellValue(const QuadNode* cell);

    // Inspection (values are brought up to date first).
    QuadNode* Root();
    QuadNode* FindNode(unsigned char level, double x, double y);
    QuadNode* FindBaseCell(double x, double y) { return FindNode(1, x, y); }
    // Whether the base cell at (x, y) took a record, and then its value in
    // value; makes no view of the cell.
    bool BaseValue(double x, double y, double& value);
    QuadLevel* Levels() { return levels; }
    QuadLevel* Level(unsigned char level) { return levelByNumber[level]; }
    QuadRow* DrawCursor() const { return drawCursor; }
    double CellSize() const { return halfSizes[1]; }
    double HalfSize(unsigned char level) const { return halfSizes[level - 1]; }
    double FullSize(unsigned char level) const { return halfSizes[level]; }
    // Nodes of every level, base cells included.
    size_t NodeCount() const { return arena.Count() + cellCount; }
    // The nodes of one level (0 for a level the tree does not have).
    size_t LevelNodes(int level) const
    {
        return level >= 1 && level <= 255 && levelByNumber[level] ? levelByNumber[level]->nodes : 0;
    }
    // How many times DrawLevel drew a level, and the last level it drew.
    unsigned long LevelDraws() const { return levelDraws; }
    int LastLevelDrawn() const { return lastLevelDrawn; }
    // How many base rows DrawNextRow drew.
    unsigned long RowDraws() const { return rowDraws; }

    float outlineHeight = 2.0f;

    // Widest box, in base cells, that InsertArea takes.
    static constexpr double MaxAreaCells = 256.0;

private:
    friend struct QuadRowFirst;
    // Insert for a point outside the last cell's square (or a record or
    // coordinates the tree does not take).
    void InsertElsewhere(const ZEB_Data* record, double x, double y);
    // Gives the record to the cell's aggregate, made on the first record
    // of the kind that record asks for, and marks the cell for the update.
    void AddToCell(QuadCell* cell, const ZEB_Data* record)
    {
        if (!QuadCellAggregate::Add(cell, record)) StartCell(cell, record);
        if (!cell->dirty) MarkCellDirty(cell);
    }
    // The same for the last cell, whose parent is at hand: its block's link
    // to the parent, a line of memory of its own, is not read.
    void AddToLastCell(const ZEB_Data* record)
    {
        QuadCell* cell = lastCellRecord;
        if (!QuadCellAggregate::Add(cell, record)) StartCell(cell, record);
        if (!cell->dirty) {
            cell->dirty = 1;
            ++marked;
            MarkDirty(const_cast<QuadNode*>(lastParent));
        }
    }
    void StartCell(QuadCell* cell, const ZEB_Data* record);
    static double CellValue(const QuadCell* cell);
    // Makes cell the last cell (none for 0); its centre is (cx, cy) and its
    // parent parent when given.
    void SetLastCell(uint32_t cell);
    void SetLastCell(uint32_t cell, double cx, double cy, const QuadNode* parent);
    bool HasRoom(size_t nodes);
    QuadNode* NewNode(uint8_t level);
    void FreeNode(QuadNode* node);
    // Enters a new level-2 node (placed and linked) in the index of parents.
    void IndexParent(const QuadNode* node);
    // The level-2 node whose square holds (x, y), found through the index;
    // none when it has none (or the point lies on a border the index and
    // the node's comparisons tell apart).
    QuadNode* IndexedParent(double x, double y);
    uint32_t Link(const QuadNode* node) const { return arena.IndexOf(node); }
    QuadNode* Up(uint32_t link) const { return arena.At(link); }
    bool Contains(const QuadNode* node, double x, double y) const;
    bool TopContains(double x, double y) const;
    uint32_t NearLastCell(double x, double y, double& cx, double& cy, const QuadNode*& parent) const;
    static int Quadrant(const QuadNode* node, double x, double y);
    QuadNode* MakeChild(QuadNode* node, int quadrant);
    uint32_t MakeCell(QuadNode* node, int quadrant);
    uint32_t StartTree(double x, double y);
    bool GrowRoot(double x, double y, bool withPath);
    void GrowFromCell(double x, double y);
    QuadNode* Adjacent(const QuadNode* node, int quadrant, int direction) const;
    void LinkNode(QuadNode* node, int quadrant);
    void AddToRow(QuadNode* node);
    QuadNode* NearestWestParent(const QuadNode* node) const;
    void UnlinkFromRow(QuadNode* node);
    QuadRow* NewRow(QuadLevel* level, double cy);
    void DropRow(QuadLevel* level, QuadRow* row, double cy);
    void MarkDirty(QuadNode* node);
    void MarkCellDirty(QuadCell* cell);
    void RefreshNode(QuadNode* node);
    void RefreshCell(QuadCell* cell);
    void ComputeNormal(QuadNode* node);
    void ComputeCellNormal(uint32_t cell);
    void CellNormalFrom(uint32_t cell, uint32_t south, uint32_t east);
    std::vector<QuadNode*> MarkedSubtrees(size_t wanted) const;
    // North and west neighbours whose normals an update must still work out.
    struct Stale {
        std::vector<QuadNode*> nodes;
        std::vector<uint32_t> cells;
    };
    void RefreshNormals(QuadNode* node, int lowest, Stale& stale);
    void ClearMarks(QuadNode* node, int lowest);
    void AddToArea(QuadNode* node, const ZEB_Data* record, const double box[4]);
    QuadNode* Prune(QuadNode* node, const double box[4]);
    void PruneCell(QuadNode* parent, uint32_t cell);
    void Clear();
    void DrawNodeRow(const QuadNode* first);
    void DrawCellRow(uint32_t first);
    void DrawOutline(const QuadNode* node);
    void DrawCellOutline(uint32_t cell);

    // Base cells: numbers (block * 4 + quadrant) and what follows from them.
    QuadCell* Cell(uint32_t id) const { return cells.Cell(id); }
    uint32_t CellAt(const QuadNode* parent, int quadrant) const;
    QuadNode* CellParent(uint32_t id) const { return Up(cells.BlockOf(id).parent); }
    void CellCentre(uint32_t id, double& cx, double& cy) const;
    bool CellContains(uint32_t id, double x, double y) const;
    uint32_t CellNeighbour(uint32_t id, int direction) const;
    uint32_t NeighbourOf(uint32_t id, const QuadNode* parent, int direction, const QuadNode*& to) const;
    void BlocksBeside(const QuadNode* node, uint32_t beside[4]) const;
    uint32_t CellBeside(uint32_t block, const uint32_t beside[4], int q, int direction) const;
    uint32_t NextCellInRow(uint32_t id) const;
    uint32_t StructuralPredecessor(uint32_t id) const;
    void AddCellToRow(uint32_t id);
    void UnlinkCellFromRow(uint32_t id);
    // The view of a base cell (none for 0), brought up to date.
    QuadNode* View(uint32_t id) const;
    void RefreshView(uint32_t id, QuadNode* view) const;
    void RefreshViews();
    static uint32_t ViewedCell(const QuadNode* view) { return view->north; }

    // The first point this many cells from the last cell makes the index.
    // Nearer (the next ping of a swath), the climb from the last cell meets
    // the point's path within a few levels, nodes the cache most likely
    // still has: a survey in ping order never makes the index.
    static constexpr double FarCells = 64.0;
    double farWidth;  // FarCells cells
    bool FarFromLast(double x, double y) const
    {
        return !(lastX0 - farWidth <= x && x < lastX1 + farWidth && lastY0 - farWidth <= y && y < lastY1 + farWidth);
    }
    // Takes each sounding told of a stage further (see Foresee).
    void ForeseeStages(size_t at, double x, double y, bool away);

    QuadNode* root = nullptr;  // a node of level 2 or above, or none
    uint32_t rootCell = 0;     // the lone base cell of a tree of one level
    uint32_t originCell = 0;   // the tree's first cell, while it lives
    double originX = 0.0, originY = 0.0;  // its centre
    QuadLevel* levels = nullptr;
    QuadLevel* levelByNumber[256] = {};
    double halfSizes[256];
    QuadRow* drawCursor = nullptr;
    unsigned long levelDraws = 0;
    int lastLevelDrawn = 0;
    unsigned long rowDraws = 0;
    size_t marked = 0;                  // nodes MarkDirty marked since the last update
    uint32_t lastCell = 0;              // base cell of the last point insertion
    QuadCell* lastCellRecord = nullptr;  // its record
    const QuadNode* lastParent = nullptr;  // its parent
    // Its square, empty while there is none.
    double lastX0 = HUGE_VAL, lastX1 = -HUGE_VAL, lastY0 = HUGE_VAL, lastY1 = -HUGE_VAL;
    size_t nodeBudget;     // most nodes of every level together
    size_t cellCount = 0;  // base cells
    QuadNodeArena arena;   // the nodes above the base level
    // The parents of base cells by their place, for soundings that arrive
    // far from the last one.
    QuadNodeIndex parents{arena};
    QuadCellArena cells;   // the base cells, four to a block
    QuadForesight foresight;  // the soundings told of (Foresee)
    PointBlocks blocks;    // the median handlers and their points
    // The views of base cells handed out, by cell number.
    mutable std::unordered_map<uint32_t, std::unique_ptr<QuadNode>> views;
    // A row's corners and its triangles as drawn, kept between rows so
    // drawing allocates only to grow.
    std::vector<const QuadNode*> rowCorners;
    std::vector<uint32_t> rowCellCorners;
    QuadRowMesh mesh;
};

#endif
