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
// The tree is the face that streams, objects and scripts use; its work is
// done by parts it owns, one job each, over one QuadTreeStore (the records
// and the look-ups among them):
//   QuadCellLocator  finds a sounding's cell from the last one (the
//                    neighbours, the index of level-2 nodes, a climb)
//   QuadTreeGrowth   new nodes, cells and levels, their links and rows
//   QuadTreeUpdater  the lazy, parallel update of values and normals: an
//                    insertion marks the path to the root, the next drawing
//                    (or UpdateValues) recomputes each marked node once
//   QuadTreeDrawer   levels, base rows and outlines, through a QuadDrawSink
//   QuadDrawCursor   the next base row of progressive drawing
//   QuadCellViews    the nodes handed out for base cells
// and keeps the area insertion and its pruning, which use them all.
#ifndef KV_SOUNDINGS_ZEB_QUADTREE_H
#define KV_SOUNDINGS_ZEB_QUADTREE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "soundings/QuadCellLocator.h"
#include "soundings/QuadCellViews.h"
#include "soundings/QuadDrawCursor.h"
#include "soundings/QuadDrawSink.h"
#include "soundings/QuadLevel.h"
#include "soundings/QuadNode.h"
#include "soundings/QuadNodeArena.h"
#include "soundings/QuadNodeIndex.h"
#include "soundings/QuadTreeCounters.h"
#include "soundings/QuadTreeDrawer.h"
#include "soundings/QuadTreeGrowth.h"
#include "soundings/QuadTreeStore.h"
#include "soundings/QuadTreeUpdater.h"
#include "soundings/ZEB_Data.h"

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
        if (!record || !record->Takeable()) return;
        if (QuadCell* cell = locator.Locate(x, y)) store.AddToCell(cell, locator.LastParent(), record);
    }
    // Tells the tree that a point record at (x, y) will come some
    // ForeseeAhead insertions from now: a caller that has a batch of
    // soundings calls this for the one that far ahead before each Insert,
    // so that soundings in no particular order wait for one another's
    // misses together rather than in turn (QuadCellLocator::Foresee).
    // Changes nothing the tree answers.
    void Foresee(double x, double y) { locator.Foresee(x, y); }
    static constexpr size_t ForeseeAhead = QuadCellLocator::ForeseeAhead;

    // Adds a record to every base cell that the box overlaps, removes the
    // cells whose aggregator took nothing, and returns the root (none when
    // the tree is left empty).  A box wider than MaxAreaCells base cells, or
    // one the tree cannot grow to reach, is ignored.
    QuadNode* InsertArea(const ZEB_Data* record, double x0, double y0, double x1, double y1);

    // Draws one level as a smooth-shaded surface (a level at or above the
    // root's draws the level below the root; below 1 draws nothing) and
    // restarts progressive drawing.
    void DrawLevel(int level) { DrawLevel(level, glSink); }
    // The level DrawLevel(level) draws; 0 for nothing.
    int LevelToDraw(int level) const;
    // Draws the next base-level row; returns 1 when nothing more is to be
    // drawn (also on an empty tree), else 0.
    int DrawNextRow() { return DrawNextRow(glSink); }
    // Draws every node's square as a white loop, coarser levels higher.
    void DrawOutlines() { drawer.DrawOutlines(outlineHeight, glSink); }
    // Appends to corners the nodes of the triangles a row's drawing draws
    // for the row that starts at first, three a triangle, in drawing order.
    void RowTriangles(const QuadNode* first, std::vector<const QuadNode*>& corners) const
    {
        drawer.RowTriangles(first, corners);
    }
    // The same drawing as DrawLevel, DrawNextRow and DrawOutlines, emitted
    // to sink rather than the GL.
    void DrawLevel(int level, QuadDrawSink& sink);
    int DrawNextRow(QuadDrawSink& sink);
    void DrawOutlines(QuadDrawSink& sink) { drawer.DrawOutlines(outlineHeight, sink); }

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
    unsigned char TopLevel() const { return store.TopLevel(); }
    // Brings every changed value and normal up to date.  A large update
    // runs on several cores, over subtrees that share nothing; threads
    // bounds the threads (1: in order on this thread, the reference; above
    // 1: on that many whatever the size; 0: one for every few tens of
    // thousands of changed nodes, up to the number of cores).  The result
    // is the same bit for bit.
    void UpdateValues(unsigned threads = 0) { updater.Update(threads); }
    // The height a base cell's aggregate answers (0 when it took nothing).
    static double CellValue(const QuadNode* cell);

    // Inspection (values are brought up to date first).
    QuadNode* Root();
    QuadNode* FindNode(unsigned char level, double x, double y);
    QuadNode* FindBaseCell(double x, double y) { return FindNode(1, x, y); }
    // Whether the base cell at (x, y) took a record, and then its value in
    // value; makes no view of the cell.
    bool BaseValue(double x, double y, double& value);
    QuadLevel* Levels() { return store.levels; }
    QuadLevel* Level(unsigned char level) { return store.levelByNumber[level]; }
    QuadRow* DrawCursor() const { return cursor.At(); }
    double CellSize() const { return store.halfSizes[1]; }
    double HalfSize(unsigned char level) const { return store.halfSizes[level - 1]; }
    double FullSize(unsigned char level) const { return store.halfSizes[level]; }
    // Nodes of every level, base cells included.
    size_t NodeCount() const { return store.NodeCount(); }
    // The nodes of one level (0 for a level the tree does not have).
    size_t LevelNodes(int level) const
    {
        return level >= 1 && level <= 255 && store.levelByNumber[level] ? store.levelByNumber[level]->nodes : 0;
    }
    // How many times DrawLevel drew a level, and the last level it drew.
    unsigned long LevelDraws() const { return counters.levelDraws; }
    int LastLevelDrawn() const { return counters.lastLevelDrawn; }
    // How many base rows DrawNextRow drew.
    unsigned long RowDraws() const { return counters.rowDraws; }

    float outlineHeight = 2.0f;

    // Widest box, in base cells, that InsertArea takes.
    static constexpr double MaxAreaCells = 256.0;

private:
    // Frees every handler, row, level, node and view.
    void Clear();
    void AddToArea(QuadNode* node, const ZEB_Data* record, const double box[4]);
    QuadNode* Prune(QuadNode* node, const double box[4]);
    void PruneCell(QuadNode* parent, uint32_t cell);

    // Each part is made after the parts it refers to.
    QuadTreeStore store;
    QuadCellViews views{store};
    // The parents of base cells by their place, for soundings that arrive
    // far from the last one.
    QuadNodeIndex parents{store.arena};
    QuadDrawCursor cursor;
    QuadTreeGrowth growth{store, views, parents, cursor};
    QuadCellLocator locator;  // made with the cell size
    QuadTreeUpdater updater{store, views};
    QuadTreeDrawer drawer{store, views};
    QuadGlSink glSink;
    QuadTreeCounters counters;
};

#endif
