// QuadLevel: the levels of a sounding quadtree and their rows, the order in
// which the levels are drawn and a base row at a time refined.  A row holds
// every node of one level with the same cy, in order of cx.
#ifndef KV_SOUNDINGS_QUADLEVEL_H
#define KV_SOUNDINGS_QUADLEVEL_H

#include <cstddef>
#include <cstdint>

#include "soundings/QuadNode.h"
#include "soundings/QuadRowTable.h"

class QuadCellViews;

// The first node of a row: a node of the upper levels, or, in a row of base
// cells, a cell by its number, which callers see as a node (see
// QuadCellViews).
struct QuadRowFirst {
    QuadNode* node = nullptr;  // rows above the base level
    uint32_t cell = 0;         // rows of base cells
    const QuadCellViews* views = nullptr;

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

#endif
