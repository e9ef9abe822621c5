// QuadTreeGrowth: how a sounding quadtree grows and shrinks: new nodes and
// base cells below the root, new levels above it (planned before any node is
// made, so that a point the tree cannot reach leaves nothing behind), the
// links that tie a new node to its neighbours, the rows of every level, and
// the unlinking of what goes.  It keeps the index of level-2 nodes
// (QuadNodeIndex) up to date once that is in use, tells the draw cursor of
// a row that goes, and whoever listens (the locator, whose last cell it may
// be) of the lone cell moving when the first level grows above it.
#ifndef KV_SOUNDINGS_QUADTREEGROWTH_H
#define KV_SOUNDINGS_QUADTREEGROWTH_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "soundings/QuadLevel.h"
#include "soundings/QuadNode.h"

class QuadCellViews;
class QuadDrawCursor;
class QuadNodeIndex;
class QuadTreeStore;

class QuadTreeGrowth {
public:
    // Growth of store, whose views, index of parents and draw cursor it
    // keeps in step.
    QuadTreeGrowth(QuadTreeStore& store, QuadCellViews& views, QuadNodeIndex& parents, QuadDrawCursor& cursor)
        : store(store), views(views), parents(parents), cursor(cursor)
    {
    }

    // Told the old and the new number of the lone cell when a level grows
    // above it and it moves to its quadrant of the block.
    std::function<void(uint32_t from, uint32_t to)> cellMoved;

    // Makes a lone base cell at (x, y) the tree, with level 1 holding it in
    // one row; 0 when there is no room.
    uint32_t StartTree(double x, double y);
    // Adds levels above the root until (x, y) lies in its square; false,
    // with the tree unchanged, when that would take more than 255 levels,
    // sizes and centres that a double cannot hold, or more nodes than the
    // tree has left (with a path down to a base cell too when withPath).
    bool GrowRoot(double x, double y, bool withPath);
    // The quadrant child of node, a node above level 2, made and linked
    // when missing; none when the tree is full.
    QuadNode* MakeChild(QuadNode* node, int quadrant);
    // The cell at a quadrant of a level-2 node, made (with the node's
    // block) when missing; 0 when the tree is full.
    uint32_t MakeCell(QuadNode* node, int quadrant);
    // Takes a node above level 1 out of its row (a row left empty leaves
    // its level) and out of the index, and frees it; its neighbours' links
    // to it are the caller's.
    void FreeNode(QuadNode* node);
    // Takes a cell that is about to go out of its row.
    void UnlinkCellFromRow(uint32_t id);

private:
    void GrowFromCell(double x, double y);
    QuadNode* Adjacent(const QuadNode* node, int quadrant, int direction) const;
    void LinkNode(QuadNode* node, int quadrant);
    void AddToRow(QuadNode* node);
    QuadNode* NearestWestParent(const QuadNode* node) const;
    void UnlinkFromRow(QuadNode* node);
    void IndexParent(const QuadNode* node);
    QuadRow* NewRow(QuadLevel* level, double cy);
    void DropRow(QuadLevel* level, QuadRow* row, double cy);
    uint32_t StructuralPredecessor(uint32_t id) const;
    void AddCellToRow(uint32_t id);

    QuadTreeStore& store;
    QuadCellViews& views;
    QuadNodeIndex& parents;
    QuadDrawCursor& cursor;
};

#endif
