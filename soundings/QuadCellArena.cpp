// QuadCellArena: one reserved address range for a tree's blocks of base cells.
#include "soundings/QuadCellArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {
// The smallest range tried when a limit on the address space refuses a
// larger one.
constexpr size_t FewestBlocks = QuadCellArena::ChunkBlocks * 16;
// Cell numbers are the block's times four: the blocks stop where those
// would pass 32 bits.
constexpr size_t MostNumbered = size_t(UINT32_MAX) / 4;
}  // namespace

QuadCellArena::QuadCellArena(size_t mostBlocks)
    : most(std::min(std::max(mostBlocks, ChunkBlocks), MostNumbered) / ChunkBlocks * ChunkBlocks)
{
}

QuadCellArena::~QuadCellArena() { Clear(); }

// Reserves the range without memory behind it, halving the size asked for
// while the system refuses it; false when even the smallest is refused.
bool QuadCellArena::Reserve()
{
    const size_t bytes =
        range.Reserve(most * sizeof(QuadCellBlock), std::min(most, FewestBlocks) * sizeof(QuadCellBlock));
    if (!bytes) return false;
    base = reinterpret_cast<QuadCellBlock*>(range.Base());
    reserved = std::min(most, bytes / sizeof(QuadCellBlock)) / ChunkBlocks * ChunkBlocks;
    return true;
}

bool QuadCellArena::HasRoom(size_t n)
{
    if (!base && !Reserve()) return false;
    return reserved - used + freeCount >= n;
}

uint32_t QuadCellArena::New()
{
    if (!HasRoom(1)) return 0;
    uint32_t index;
    if (freeList) {
        index = freeList;
        freeList = base[index].parent;
        --freeCount;
    } else {
        if (used >= committed) committed = range.Commit() / sizeof(QuadCellBlock);
        index = static_cast<uint32_t>(used++);
    }
    new (&base[index]) QuadCellBlock();
    return index;
}

void QuadCellArena::Free(uint32_t index)
{
    if (!index) return;
    new (&base[index]) QuadCellBlock();
    base[index].parent = freeList;
    freeList = index;
    ++freeCount;
}

void QuadCellArena::Clear()
{
    range.Release();
    base = nullptr;
    reserved = committed = 0;
    used = 1;
    freeList = 0;
    freeCount = 0;
}
