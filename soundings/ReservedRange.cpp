// ReservedRange: a reserved address range backed a piece at a time.
#include "soundings/ReservedRange.h"

#include <sys/mman.h>

#include <algorithm>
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
// The leak checker looks for pointers in the memory it allocated, not in
// ranges mapped by hand: what the records there own would look lost.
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

// The range starts at a multiple of CommitBytes, so that each backed piece
// can be one huge page: the mapping asked for has a piece to spare.
size_t ReservedRange::Reserve(size_t mostBytes, size_t fewestBytes)
{
    Release();
    for (size_t bytes = mostBytes; bytes >= std::min(mostBytes, fewestBytes) && bytes > 0; bytes /= 2) {
        const size_t pieces = (bytes + CommitBytes - 1) / CommitBytes;
        const size_t asked = (pieces + 1) * CommitBytes;
        void* got = mmap(nullptr, asked, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (got == MAP_FAILED) continue;
        range = got;
        mapped = asked;
        const uintptr_t start = reinterpret_cast<uintptr_t>(got);
        base = reinterpret_cast<char*>((start + CommitBytes - 1) / CommitBytes * CommitBytes);
        reserved = pieces * CommitBytes;
        WatchForPointers(range, mapped);
        return reserved;
    }
    return 0;
}

// As much as is backed already while that is less than one huge page (the
// first piece FirstCommitBytes), then a huge page at a time.  The pages are
// made at once rather than faulted in one by one as they are written: a
// fault costs more than filling the page, and the piece is written through
// soon anyway.
size_t ReservedRange::Commit()
{
    const size_t bytes = committed < CommitBytes ? std::max(committed, FirstCommitBytes) : CommitBytes;
    if (!base || bytes > reserved - committed) throw std::bad_alloc();
    char* at = base + committed;
    void* piece = mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (piece == MAP_FAILED) throw std::bad_alloc();
    if (hugePages && bytes == CommitBytes) madvise(piece, bytes, MADV_HUGEPAGE);  // a request: refused, small pages serve
#ifdef MADV_POPULATE_WRITE
    madvise(piece, bytes, MADV_POPULATE_WRITE);  // as MAP_POPULATE, at best: else faults make them
#endif
    committed += bytes;
    return committed;
}

void ReservedRange::Release()
{
    if (range) {
        StopWatchingForPointers(range, mapped);
        munmap(range, mapped);
    }
    range = nullptr;
    base = nullptr;
    mapped = reserved = committed = 0;
}
