// QuadCellArena: the blocks of base cells of one sounding quadtree, numbered
// so that a level-2 node names its block by a 32-bit number.  As the node
// arena, the blocks live in one reserved range committed a piece at a time:
// a block never moves, so a cell's address and its number (the block's times
// four plus its quadrant) convert both ways by arithmetic alone.  Number 0 is
// never given out and stands for "no block".
#ifndef KV_SOUNDINGS_QUADCELLARENA_H
#define KV_SOUNDINGS_QUADCELLARENA_H

#include <cstddef>
#include <cstdint>

#include "soundings/QuadCell.h"
#include "soundings/ReservedRange.h"

class QuadCellArena {
public:
    // Blocks the range is asked for first (some 35 GB of address space).
    static constexpr size_t MostBlocks = size_t(1) << 28;
    // The arena's sizes are whole multiples of this many blocks.
    static constexpr size_t ChunkBlocks = 4096;

    // An arena of at most mostBlocks - 1 blocks (number 0 is never used).
    explicit QuadCellArena(size_t mostBlocks = MostBlocks);
    ~QuadCellArena();
    QuadCellArena(const QuadCellArena&) = delete;
    QuadCellArena& operator=(const QuadCellArena&) = delete;

    // Whether n more blocks can be had; reserves the range on first use.
    bool HasRoom(size_t n);
    // A fresh block holding no cell and its number; 0 when the range is full.
    // Throws std::bad_alloc when the system refuses the memory.
    uint32_t New();
    // Returns a block to the arena for reuse; the caller has released what
    // its cells owned.
    void Free(uint32_t index);
    // Gives every block back, and the memory with them.
    void Clear();

    QuadCellBlock* At(uint32_t index) const { return index ? base + index : nullptr; }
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
    // Blocks in use.
    size_t Count() const { return used - 1 - freeCount; }
    // Bytes of the range backed by memory.
    size_t CommittedBytes() const { return range.CommittedBytes(); }

private:
    bool Reserve();

    size_t most;
    ReservedRange range;
    QuadCellBlock* base = nullptr;
    size_t reserved = 0;
    size_t committed = 0;
    size_t used = 1;        // blocks handed out at least once; 0 is never used
    uint32_t freeList = 0;  // freed blocks, linked through their parent
    size_t freeCount = 0;
};

#endif
