// QuadNodeArena: one reserved address range for a tree's node records.
#include "soundings/QuadNodeArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {
// The smallest range tried when a limit on the address space refuses a
// larger one.
constexpr size_t FewestRecords = QuadNodeArena::ChunkRecords * 16;
}  // namespace

QuadNodeArena::QuadNodeArena(size_t mostRecords)
    : most(std::min(std::max(mostRecords, ChunkRecords), size_t(UINT32_MAX)) / ChunkRecords * ChunkRecords)
{
}

QuadNodeArena::~QuadNodeArena() { Clear(); }

// Reserves the range without memory behind it, halving the size asked for
// while the system refuses it; false when even the smallest is refused.
bool QuadNodeArena::Reserve()
{
    const size_t bytes = range.Reserve(most * sizeof(QuadNode), std::min(most, FewestRecords) * sizeof(QuadNode));
    if (!bytes) return false;
    base = reinterpret_cast<QuadNode*>(range.Base());
    reserved = std::min(most, bytes / sizeof(QuadNode)) / ChunkRecords * ChunkRecords;
    return true;
}

// Backs the next piece of the range with memory (see ReservedRange::Commit).
void QuadNodeArena::Commit() { committed = range.Commit() / sizeof(QuadNode); }

bool QuadNodeArena::HasRoom(size_t n)
{
    if (!base && !Reserve()) return false;
    return reserved - used + freeCount >= n;
}

uint32_t QuadNodeArena::New()
{
    if (!HasRoom(1)) return 0;
    uint32_t index;
    if (freeList) {
        index = freeList;
        freeList = base[index].nextInRow;
        --freeCount;
    } else {
        if (used >= committed) Commit();
        index = static_cast<uint32_t>(used++);
    }
    base[index] = QuadNode();
    return index;
}

void QuadNodeArena::Free(uint32_t index)
{
    if (!index) return;
    base[index] = QuadNode();
    base[index].nextInRow = freeList;
    freeList = index;
    ++freeCount;
}

void QuadNodeArena::Clear()
{
    range.Release();
    base = nullptr;
    reserved = committed = 0;
    used = 1;
    freeList = 0;
    freeCount = 0;
}
