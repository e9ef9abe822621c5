// QuadNode: the record of one cell of a sounding quadtree (ZEB_QuadTree).
#ifndef KV_SOUNDINGS_QUADNODE_H
#define KV_SOUNDINGS_QUADNODE_H

#include <cstdint>

class ZEB_DataHandler;

// One cell of any level.  Children are in the order NE, SE, SW, NW.  Links
// are the numbers of the tree's arena (0 for none); the tree's accessors
// (Child, North, ..., NextInRow) turn them into nodes.  Only base cells hold
// a handler and only the levels above have children, so the two share their
// place in the record: 80 bytes a node, where pointers took 128.
struct QuadNode {
    enum { NE = 0, SE = 1, SW = 2, NW = 3 };
    double cx = 0.0, cy = 0.0;
    double value = 0.0;
    union {
        uint32_t children[4] = {0, 0, 0, 0};  // levels above 1
        ZEB_DataHandler* handler;             // base cells: owned, or none
    };
    uint32_t north = 0, south = 0, east = 0, west = 0;
    uint32_t parent = 0;
    uint32_t nextInRow = 0;  // next node of the same level and cy, greater cx
    uint32_t prevInRow = 0;  // its predecessor, so unlinking needs no search
    int16_t normal[3] = {0, 0, 32767};  // unit normal times 32767
    uint8_t level = 1;                  // 1 for base cells
    uint8_t dirty = 0;                  // value and normals wait for UpdateValues

    // The cell's handler; none above the base level.
    ZEB_DataHandler* Handler() const { return level == 1 ? handler : nullptr; }
};

#endif
