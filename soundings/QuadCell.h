// QuadCell: the record of one base cell of a sounding quadtree, kept with its
// three siblings in a block that their level-2 parent names.
#ifndef KV_SOUNDINGS_QUADCELL_H
#define KV_SOUNDINGS_QUADCELL_H

#include <cstdint>

#include "soundings/QuadNode.h"

class ZEB_DataHandler;

// Three nodes in four are base cells, and a survey grids millions of them:
// a cell keeps only what is its own (value, aggregate, normal, marks).  Its
// centre, parent and neighbours follow from its block and its place in
// it, so a cell takes 32 bytes where a node of the upper levels takes 80.  Rows
// are by the exact centre y, as the levels above keep them, and a cell's
// centre, worked out from its parent's, need not be its structural
// neighbours' to the last bit: so a cell keeps its own link along its row.
// Packed to 4 bytes so that the mean's count does not pad the record.
#pragma pack(push, 4)
// The running mean, its count packed against its sum.
struct PackedCellMean {
    double sum;
    int32_t count;
};

struct QuadCell {
    // kind: the aggregate's store (QuadNode::Store) in the low bits, and
    // whether the block holds this cell.
    static constexpr uint8_t Present = 0x80;
    static constexpr uint8_t StoreBits = 0x03;

    double value = 0.0;
    union {
        ZEB_DataHandler* handler;  // owned
        PackedCellMean mean;
        float shallowest;
    };
    int16_t normal[3] = {0, 0, 32767};  // unit normal times 32767
    uint8_t kind = 0;
    uint8_t dirty = 0;       // value and normal wait for UpdateValues
    uint32_t nextInRow = 0;  // the next cell of the same cy, greater cx

    QuadCell() : mean{0.0, 0} {}
    bool IsPresent() const { return kind & Present; }
    QuadNode::Store Store() const { return static_cast<QuadNode::Store>(kind & StoreBits); }
    void SetStore(QuadNode::Store store) { kind = static_cast<uint8_t>((kind & ~StoreBits) | store); }
    // The cell's handler; none for a cell that keeps its aggregate here.
    ZEB_DataHandler* Handler() const { return Store() == QuadNode::HandlerStore ? handler : nullptr; }
};

// The base cells of one level-2 node, in its quadrants' order (NE, SE, SW,
// NW), and that node's number in the node arena (0 for the lone cell of a
// tree of one level).
struct QuadCellBlock {
    QuadCell cells[4];
    uint32_t parent = 0;

    bool Empty() const
    {
        return !(cells[0].IsPresent() || cells[1].IsPresent() || cells[2].IsPresent() || cells[3].IsPresent());
    }
};
#pragma pack(pop)

static_assert(sizeof(QuadCell) == 32, "a base cell record grew");
static_assert(sizeof(QuadCellBlock) == 132, "a block of base cells grew");

#endif
