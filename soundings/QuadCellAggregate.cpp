/*
 * Starts and ends a base cell's aggregate: when StartInRecord answers false for a first record,
 * StartHandler makes a handler for it instead. The store set in the cell then tells which member
 * of its union is live.
 */
#include "soundings/QuadCellAggregate.h"

bool QuadCellAggregate::StartInRecord(QuadCell* cell, const ZEB_Data* record)
{
    const float z = static_cast<const ZEB_PointData*>(record)->z;
    switch (record->CellStore()) {
    case QuadNode::MeanStore:
        cell->mean.sum = z;
        cell->mean.count = 1;
        cell->SetStore(QuadNode::MeanStore);
        return true;
    case QuadNode::ShallowestStore:
        cell->shallowest = z;
        cell->SetStore(QuadNode::ShallowestStore);
        return true;
    default:
        return false;
    }
}

void QuadCellAggregate::StartHandler(QuadCell* cell, const ZEB_Data* record, double cx, double cy,
                                     PointBlocks& blocks)
{
    QuadNode at;
    at.cx = cx;
    at.cy = cy;
    cell->handler = record->CreateHandlerIn(&at, blocks);
    cell->SetStore(QuadNode::HandlerStore);
    cell->handler->Add(record);
}

void QuadCellAggregate::Drop(ZEB_DataHandler* handler, PointBlocks& blocks)
{
    if (!handler) return;
    // A handler in the blocks is destroyed in place, since delete would hand its memory to the
    // general allocator.
    if (blocks.Owns(handler)) handler->~ZEB_DataHandler();
    else delete handler;
}

bool QuadCellAggregate::DropIfEmpty(QuadCell* cell, PointBlocks& blocks)
{
    if (ZEB_DataHandler* handler = cell->Handler(); handler && handler->empty) {
        Drop(handler, blocks);
        cell->handler = nullptr;
        // With NoStore the next Add answers false, so the cell can be started anew.
        cell->SetStore(QuadNode::NoStore);
    }
    return cell->Store() == QuadNode::NoStore;
}
