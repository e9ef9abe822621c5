// QuadCellAggregate: what a base cell of the sounding quadtree makes of the
// records it takes.  The mean and the shallowest height are kept in the
// cell's own record (a handler would take a third more memory and an
// allocation for each cell); every other class gets a handler of its own,
// made in the tree's point blocks.  The tree decides which cell a record
// goes to; this decides what the cell keeps of it.
#ifndef KV_SOUNDINGS_QUADCELLAGGREGATE_H
#define KV_SOUNDINGS_QUADCELLAGGREGATE_H

#include "soundings/PointBlocks.h"
#include "soundings/QuadCell.h"
#include "soundings/QuadNode.h"
#include "soundings/ZEB_Data.h"

class QuadCellAggregate {
public:
    // Gives the record to a cell that has an aggregate, and answers true;
    // false, with the cell unchanged, for a cell that has none yet (the
    // caller starts it).  The mean and the shallowest height take every
    // point record as their handlers would, whichever class it is.
    static bool Add(QuadCell* cell, const ZEB_Data* record)
    {
        const float z = static_cast<const ZEB_PointData*>(record)->z;
        switch (cell->Store()) {
        case QuadNode::MeanStore:
            ++cell->mean.count;
            cell->mean.sum += z;
            return true;
        case QuadNode::ShallowestStore:
            if (z > cell->shallowest) cell->shallowest = z;
            return true;
        case QuadNode::HandlerStore:
            cell->handler->Add(record);
            return true;
        default:
            return false;
        }
    }
    // Starts a cell's aggregate in its own record with its first record;
    // false, with the cell unchanged, when the record's class asks for a
    // handler instead.
    static bool StartInRecord(QuadCell* cell, const ZEB_Data* record);
    // Starts a cell's aggregate as a handler of the record's class, made in
    // blocks and told the cell's centre (cx, cy), and gives it the record.
    static void StartHandler(QuadCell* cell, const ZEB_Data* record, double cx, double cy, PointBlocks& blocks);
    // The height an aggregate kept as store answers, in a node's record or
    // a cell's (0 when it took nothing).
    template <class Record>
    static double Value(QuadNode::Store store, const Record& record)
    {
        switch (store) {
        case QuadNode::MeanStore:
            return record.mean.count ? record.mean.sum / record.mean.count : 0.0;
        case QuadNode::ShallowestStore:
            return record.shallowest;
        case QuadNode::HandlerStore:
            return record.handler->GetValue();
        default:
            return 0.0;
        }
    }
    // Destroys a handler (none is let be); one made in blocks leaves its
    // memory to them, given back whole with the tree.
    static void Drop(ZEB_DataHandler* handler, PointBlocks& blocks);
    // Drops the cell's handler when it is still marked empty (an area record
    // whose weight reached no centre); answers whether the cell is left
    // without an aggregate.
    static bool DropIfEmpty(QuadCell* cell, PointBlocks& blocks);
};

#endif
