// QuadNode: the record of one cell of a sounding quadtree (ZEB_QuadTree).
#ifndef KV_SOUNDINGS_QUADNODE_H
#define KV_SOUNDINGS_QUADNODE_H

#include <cstdint>

class ZEB_DataHandler;

// The running mean a base cell of the "sa" class keeps inside its record.
struct CellMean {
    double sum;
    int32_t count;
};

// One cell of a level above the base, or the view of a base cell that the
// tree hands out (base cells themselves are kept as QuadCell, four to a
// block).  Children are in the order NE, SE, SW, NW.  Links are the numbers
// of the tree's arena (0 for none); the tree's accessors (Child, North, ...,
// NextInRow) turn them into nodes.  A node of level 2 names its block of
// base cells in children[0].  Only base cells hold an aggregate and only
// the levels above have children, so the two share their place in the
// record: 80 bytes a node, where pointers took 128.  A base cell's
// aggregate is a handler of its own, or, for the mean and the shallowest
// height, kept in the record itself: a handler would take a third more
// memory and an allocation for each cell.  A view's north holds its cell's
// number and its other links are unused.
struct QuadNode {
    enum { NE = 0, SE = 1, SW = 2, NW = 3 };
    // What a base cell aggregates its records in.
    enum Store : uint8_t {
        NoStore = 0,          // nothing yet
        HandlerStore = 1,     // handler
        MeanStore = 2,        // mean
        ShallowestStore = 3,  // shallowest, the greatest height taken
    };
    double cx = 0.0, cy = 0.0;
    double value = 0.0;
    union {
        uint32_t children[4] = {0, 0, 0, 0};  // levels above 1
        ZEB_DataHandler* handler;             // base cells: owned
        CellMean mean;
        float shallowest;
    };
    uint32_t north = 0, south = 0, east = 0, west = 0;
    uint32_t parent = 0;
    uint32_t nextInRow = 0;  // next node of the same level and cy, greater cx
    uint32_t prevInRow = 0;  // its predecessor, so unlinking needs no search
    int16_t normal[3] = {0, 0, 32767};  // unit normal times 32767
    uint8_t level = 1;                  // 1 for base cells
    uint8_t dirty = 0;                  // value and normals wait for UpdateValues
    Store store = NoStore;              // base cells

    // Whether the node is a base cell that took a record.
    bool Holds() const { return level == 1 && store != NoStore; }
    // The cell's handler; none above the base level or for a cell that keeps
    // its aggregate in the record.
    ZEB_DataHandler* Handler() const { return level == 1 && store == HandlerStore ? handler : nullptr; }
};

#endif
