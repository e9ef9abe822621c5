// QuadNodeArena: one reserved address range for a tree's node records.
#include "soundings/QuadNodeArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_LEAK_CHECKED 1
#endif
#endif
#ifdef KV_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// The smallest range tried when a limit on the address space refuses a
// larger one.
constexpr size_t FewestRecords = QuadNodeArena::ChunkRecords * 16;

// The leak checker looks for pointers in the memory it allocated, not in
// ranges mapped by hand: the handlers the records own would look lost.
void WatchForPointers(void* range, size_t bytes)
{
#ifdef KV_LEAK_CHECKED
    __lsan_register_root_region(range, bytes);
#else
    (void)range, (void)bytes;
#endif
}
void StopWatchingForPointers(void* range, size_t bytes)
{
#ifdef KV_LEAK_CHECKED
    __lsan_unregister_root_region(range, bytes);
#else
    (void)range, (void)bytes;
#endif
}
}  // namespace

QuadNodeArena::QuadNodeArena(size_t mostRecords)
    : most(std::min(std::max(mostRecords, ChunkRecords), size_t(UINT32_MAX)) / ChunkRecords * ChunkRecords)
{
}

QuadNodeArena::~QuadNodeArena() { Clear(); }

// Reserves the range without memory behind it, halving the size asked for
// while the system refuses it; false when even the smallest is refused.
// The range starts at a multiple of CommitBytes, so that each committed
// piece can be one huge page: the mapping asked for has a piece to spare.
bool QuadNodeArena::Reserve()
{
    for (size_t records = most; records >= std::min(most, FewestRecords); records /= 2) {
        const size_t pieces = (records * sizeof(QuadNode) + CommitBytes - 1) / CommitBytes;
        const size_t bytes = (pieces + 1) * CommitBytes;
        void* got = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (got != MAP_FAILED) {
            range = got;
            mapped = bytes;
            const uintptr_t start = reinterpret_cast<uintptr_t>(got);
            base = reinterpret_cast<QuadNode*>((start + CommitBytes - 1) / CommitBytes * CommitBytes);
            WatchForPointers(range, mapped);
            reserved = records / ChunkRecords * ChunkRecords;
            return true;
        }
    }
    return false;
}

// Backs the next piece of the range with memory: as much as is committed
// already while that is less than one huge page (the first piece
// FirstCommitBytes), then a huge page at a time.  Its pages are made at once
// rather than faulted in one by one as records are written: a fault costs
// more than the records that fill a page take to make, and the piece is
// written through soon anyway.
void QuadNodeArena::Commit()
{
    const size_t bytes = committedBytes < CommitBytes ? std::max(committedBytes, FirstCommitBytes) : CommitBytes;
    char* at = reinterpret_cast<char*>(base) + committedBytes;
    void* piece = mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (piece == MAP_FAILED) throw std::bad_alloc();
    if (bytes == CommitBytes) madvise(piece, bytes, MADV_HUGEPAGE);  // a request: refused, small pages serve
#ifdef MADV_POPULATE_WRITE
    madvise(piece, bytes, MADV_POPULATE_WRITE);  // as MAP_POPULATE, at best: else faults make them
#endif
    committedBytes += bytes;
    committed = committedBytes / sizeof(QuadNode);
}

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
    if (range) {
        StopWatchingForPointers(range, mapped);
        munmap(range, mapped);
    }
    range = nullptr;
    base = nullptr;
    mapped = reserved = committed = committedBytes = 0;
    used = 1;
    freeList = 0;
    freeCount = 0;
}
