// PointBlocks: the memory a sounding quadtree's cells keep their soundings
// in (the median handlers and their blocks of points), taken from one
// reserved range that the tree gives back whole when it goes.  A survey
// makes a handler and a few growing blocks for each of its cells: from the
// general allocator each is a call of its own, and its pages are made by a
// fault at a time: a tenth of the gridding of a million soundings went to
// the allocator and the kernel's page making.
// Here a block is cut from the end of the range, whose pages are made a
// piece at a time, and a block given
// back waits, in a list of its size, for the next cell that grows to that
// size: as the cells of a survey fill, most blocks are reused at once.
#ifndef KV_SOUNDINGS_POINTBLOCKS_H
#define KV_SOUNDINGS_POINTBLOCKS_H

#include <cstddef>
#include <cstdint>

#include "soundings/ReservedRange.h"

class PointBlocks {
public:
    // Blocks are multiples of this size, and aligned to it.
    static constexpr size_t Grain = 8;
    // The largest block kept here; larger ones (cells of hundreds of
    // soundings) are left to the general allocator.
    static constexpr size_t MostBytes = 4096;
    // Address space asked for first, and the least that serves.
    static constexpr size_t MostRangeBytes = size_t(64) << 30;
    static constexpr size_t FewestRangeBytes = size_t(16) << 20;

    PointBlocks() = default;
    PointBlocks(const PointBlocks&) = delete;
    PointBlocks& operator=(const PointBlocks&) = delete;

    // A block of at least bytes (at most MostBytes), uninitialised; none
    // when the range cannot be had or is full, or the system refuses the
    // memory: the caller then takes it from the general allocator.
    void* Take(size_t bytes);
    // Gives back a block Take returned for the same size.
    void Give(void* block, size_t bytes);
    // Whether a block came from here (and is given back here).
    bool Owns(const void* block) const { return range.Owns(block); }
    // Gives every block back, and the memory with them.
    void Clear();

    // Bytes of the range backed by memory, and cut from it so far.
    size_t CommittedBytes() const { return range.CommittedBytes(); }
    size_t CutBytes() const { return top; }

private:
    static size_t ClassOf(size_t bytes) { return (bytes + Grain - 1) / Grain; }

    // Small pages: asked for huge ones, a busy system stalls to compact its
    // memory for them, which at 16 million soundings (some 170 MiB of
    // blocks) cost more than the faults they save.
    ReservedRange range{false};
    bool refused = false;  // the range could not be reserved or backed
    size_t top = 0;        // bytes from the range's start cut into blocks
    // Blocks given back, linked through their first bytes, by size.
    void* free[MostBytes / Grain + 1] = {};
};

#endif
