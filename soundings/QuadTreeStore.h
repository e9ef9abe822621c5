// QuadTreeStore: the records of one sounding quadtree and the look-ups
// among them: its levels and their sizes, the root, the node records above
// the base (QuadNodeArena), the base cells four to a block (QuadCellArena)
// and the median cells' soundings (PointBlocks), and how a node's or a
// cell's place, parent, quadrant and neighbours follow from its links.  The
// parts of the tree (growth, location, update, drawing) work on one store;
// the store itself decides nothing.
//
// A base cell's number is its block's times four plus its quadrant.  The
// tree's first cell keeps the centre it was made with as the levels above
// keep theirs (the last bits may differ from its parent's plus half a cell).
#ifndef KV_SOUNDINGS_QUADTREESTORE_H
#define KV_SOUNDINGS_QUADTREESTORE_H

#include <cstddef>
#include <cstdint>

#include "soundings/PointBlocks.h"
#include "soundings/QuadCell.h"
#include "soundings/QuadCellAggregate.h"
#include "soundings/QuadCellArena.h"
#include "soundings/QuadLevel.h"
#include "soundings/QuadNode.h"
#include "soundings/QuadNodeArena.h"
#include "soundings/ZEB_Data.h"

class QuadTreeStore {
public:
    // An empty store of base cells cellSize wide, of fewer than mostNodes
    // nodes (base cells included).
    QuadTreeStore(double cellSize, size_t mostNodes);
    ~QuadTreeStore() { Clear(); }
    QuadTreeStore(const QuadTreeStore&) = delete;
    QuadTreeStore& operator=(const QuadTreeStore&) = delete;

    // Frees every handler, row, level, node and cell.
    void Clear();

    // The root's level, 0 when the tree is empty.
    unsigned char TopLevel() const { return root ? root->level : rootCell ? 1 : 0; }
    // Nodes of every level, base cells included.
    size_t NodeCount() const { return arena.Count() + cellCount; }
    // Whether the tree can take nodes more nodes of any level.
    bool HasRoom(size_t nodes)
    {
        return NodeCount() + nodes <= nodeBudget && arena.HasRoom(nodes) && cells.HasRoom(nodes);
    }
    // A fresh node of a level above the base; none when the tree is full.
    QuadNode* NewNode(uint8_t level);

    uint32_t Link(const QuadNode* node) const { return arena.IndexOf(node); }
    QuadNode* Up(uint32_t link) const { return arena.At(link); }
    QuadCell* Cell(uint32_t id) const { return cells.Cell(id); }
    QuadNode* CellParent(uint32_t id) const { return Up(cells.BlockOf(id).parent); }
    // The cell at a quadrant of a level-2 node; 0 when there is none.
    uint32_t CellAt(const QuadNode* parent, int quadrant) const
    {
        const uint32_t block = parent->children[0];
        if (!block || !cells.BlockOf(block * 4).cells[quadrant].IsPresent()) return 0;
        return block * 4 + uint32_t(quadrant);
    }
    // A cell's centre: its parent's moved by half a cell toward its quadrant
    // (the first cell's own).
    void CellCentre(uint32_t id, double& cx, double& cy) const;
    // Whether the cell's half-open square holds the point.
    bool CellContains(uint32_t id, double x, double y) const;
    // The next cell of the cell's row (the same cy, greater cx); 0 at its end.
    uint32_t NextCellInRow(uint32_t id) const { return Cell(id)->nextInRow; }
    // The half-open square cx - h <= x < cx + h, cy - h <= y < cy + h.
    bool Contains(const QuadNode* node, double x, double y) const
    {
        const double h = halfSizes[node->level - 1];
        return node->cx - h <= x && x < node->cx + h && node->cy - h <= y && y < node->cy + h;
    }
    // Whether the root's square holds the point (false for an empty tree).
    bool TopContains(double x, double y) const;
    static int Quadrant(const QuadNode* node, double x, double y)
    {
        if (x >= node->cx) return y >= node->cy ? QuadNode::NE : QuadNode::SE;
        return y < node->cy ? QuadNode::SW : QuadNode::NW;
    }
    // Neighbour look-ups of base cells, inline in QuadTreeNeighbours.h for
    // the sources that call them for every cell.
    uint32_t CellNeighbour(uint32_t id, int direction) const;
    void BlocksBeside(const QuadNode* node, uint32_t beside[4]) const;
    uint32_t CellBeside(uint32_t block, const uint32_t beside[4], int q, int direction) const;

    // Marks node and its ancestors for the next update of values; an
    // already marked node has marked ancestors, so the walk stops there.
    void MarkDirty(QuadNode* node)
    {
        for (; node && !node->dirty; node = Up(node->parent)) {
            node->dirty = 1;
            ++marked;
        }
    }
    // Marks a cell (none for null) and its ancestors.
    void MarkCellDirty(QuadCell* cell)
    {
        if (!cell || cell->dirty) return;
        cell->dirty = 1;
        ++marked;
        MarkDirty(CellParent(cells.IdOf(cell)));
    }
    // Gives the record to the cell's aggregate, made on the first record of
    // the kind that record asks for, and marks the cell and, from parent
    // (its parent, at hand: its block's link to it, a line of memory of its
    // own, is not read), its ancestors.
    void AddToCell(QuadCell* cell, const QuadNode* parent, const ZEB_Data* record)
    {
        if (!QuadCellAggregate::Add(cell, record)) StartCell(cell, record);
        if (!cell->dirty) {
            cell->dirty = 1;
            ++marked;
            MarkDirty(const_cast<QuadNode*>(parent));
        }
    }
    // The same where the parent is not at hand.
    void AddToCell(QuadCell* cell, const ZEB_Data* record)
    {
        if (!QuadCellAggregate::Add(cell, record)) StartCell(cell, record);
        if (!cell->dirty) MarkCellDirty(cell);
    }
    // The height a cell's aggregate answers (0 when it took nothing).
    static double CellValue(const QuadCell* cell) { return QuadCellAggregate::Value(cell->Store(), *cell); }

    QuadNode* root = nullptr;  // a node of level 2 or above, or none
    uint32_t rootCell = 0;     // the lone base cell of a tree of one level
    uint32_t originCell = 0;   // the tree's first cell, while it lives
    double originX = 0.0, originY = 0.0;  // its centre
    QuadLevel* levels = nullptr;          // the top level first
    QuadLevel* levelByNumber[256] = {};
    double halfSizes[256];  // half a node's width by level - 1
    size_t marked = 0;      // nodes marked since the last update
    const size_t nodeBudget;  // most nodes of every level together
    size_t cellCount = 0;     // base cells
    QuadNodeArena arena;      // the nodes above the base level
    QuadCellArena cells;      // the base cells, four to a block
    PointBlocks blocks;       // the median handlers and their points

private:
    // Starts the cell's aggregate with its first record; a handler is told
    // the cell's centre.
    void StartCell(QuadCell* cell, const ZEB_Data* record);
};

#endif
