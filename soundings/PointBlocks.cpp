// PointBlocks: cells' blocks cut from one reserved range, reused by size.
#include "soundings/PointBlocks.h"

#include <cstring>
#include <new>

void* PointBlocks::Take(size_t bytes)
{
    // After a refusal even blocks waiting in the lists stay unused until Clear.
    if (bytes == 0 || bytes > MostBytes || refused) return nullptr;
    const size_t c = ClassOf(bytes);
    if (void* block = free[c]) {
        std::memcpy(&free[c], block, sizeof(void*));
        return block;
    }
    // 20 bytes give class 3, so 24 are cut and top stays a multiple of Grain.
    const size_t size = c * Grain;
    try {
        if (!range.Base() && !range.Reserve(MostRangeBytes, FewestRangeBytes)) throw std::bad_alloc();
        while (range.CommittedBytes() - top < size) range.Commit();
    } catch (const std::bad_alloc&) {
        refused = true;  // the general allocator serves from now on
        return nullptr;
    }
    void* block = range.Base() + top;
    top += size;
    return block;
}

void PointBlocks::Give(void* block, size_t bytes)
{
    if (!block) return;
    const size_t c = ClassOf(bytes);
    // The link overwrites the block's first bytes; a size of another class would file it in the
    // wrong list.
    std::memcpy(block, &free[c], sizeof(void*));
    free[c] = block;
}

void PointBlocks::Clear()
{
    range.Release();
    refused = false;
    top = 0;
    // The heads point into the released range and must not outlive it.
    for (void*& head : free) head = nullptr;
}
