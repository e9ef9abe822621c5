// QuadCellArena: the blocks of base cells of one sounding quadtree, numbered
// so that a level-2 node names its block by a 32-bit number.  As the node
// arena, the blocks live in one reserved range (RecordArena): a block never
// moves, so a cell's address and its number (the block's times four plus
// its quadrant) convert both ways by arithmetic alone.  Freed blocks wait
// linked through their parent.
#ifndef KV_SOUNDINGS_QUADCELLARENA_H
#define KV_SOUNDINGS_QUADCELLARENA_H

#include <cstddef>
#include <cstdint>

#include "soundings/QuadCell.h"
#include "soundings/RecordArena.h"

class QuadCellArena : public RecordArena<QuadCellBlock, &QuadCellBlock::parent> {
public:
    // Blocks the range is asked for first (some 35 GB of address space).
    static constexpr size_t MostBlocks = size_t(1) << 28;
    // The arena's sizes are whole multiples of this many blocks.
    static constexpr size_t ChunkBlocks = ChunkRecords;

    // An arena of at most mostBlocks - 1 blocks (number 0 is never used);
    // cell numbers are the block's times four, so the blocks stop where
    // those would pass 32 bits.
    explicit QuadCellArena(size_t mostBlocks = MostBlocks) : RecordArena(mostBlocks, size_t(UINT32_MAX) / 4) {}

    // The block of a cell number that is not 0, without the check for 0.
    QuadCellBlock& BlockOf(uint32_t id) const { return base[id >> 2]; }
    // The cell numbered id (block * 4 + quadrant); none for 0.
    QuadCell* Cell(uint32_t id) const { return id ? &base[id >> 2].cells[id & 3] : nullptr; }
    // The number of a cell of this arena.
    uint32_t IdOf(const QuadCell* cell) const
    {
        const size_t offset = size_t(reinterpret_cast<const char*>(cell) - reinterpret_cast<const char*>(base));
        return static_cast<uint32_t>(offset / sizeof(QuadCellBlock) * 4 + offset % sizeof(QuadCellBlock) / sizeof(QuadCell));
    }
};

#endif
