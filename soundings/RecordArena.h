// RecordArena: numbered records of one kind, kept in one reserved range of
// address space that is committed a piece at a time as it fills.  A record
// never moves, so its address and its number convert both ways by
// arithmetic alone, and a tree can link its records by 32-bit numbers
// rather than pointers.  Number 0 is never given out and stands for "none".
// Freed records are reused first, linked through a field of their own
// (FreeLink) while they wait.
#ifndef KV_SOUNDINGS_RECORDARENA_H
#define KV_SOUNDINGS_RECORDARENA_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "soundings/ReservedRange.h"

template <class Record, uint32_t Record::*FreeLink>
class RecordArena {
public:
    // The arena's sizes are whole multiples of this many records.
    static constexpr size_t ChunkRecords = 4096;

    // An arena of at most mostRecords - 1 records (number 0 is never used),
    // and never more than mostNumbered.
    RecordArena(size_t mostRecords, size_t mostNumbered)
        : most(std::min(std::max(mostRecords, ChunkRecords), mostNumbered) / ChunkRecords * ChunkRecords)
    {
    }
    ~RecordArena() { Clear(); }
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Whether n more records can be had; reserves the range on first use.
    bool HasRoom(size_t n)
    {
        if (!base && !Reserve()) return false;
        return reserved - used + freeCount >= n;
    }
    // A fresh, default-initialised record and its number; 0 when the range
    // is full.  Throws std::bad_alloc when the system refuses the memory.
    uint32_t New()
    {
        if (!HasRoom(1)) return 0;
        uint32_t index;
        if (freeList) {
            index = freeList;
            freeList = base[index].*FreeLink;
            --freeCount;
        } else {
            if (used >= committed) committed = range.Commit() / sizeof(Record);
            index = static_cast<uint32_t>(used++);
        }
        new (&base[index]) Record();
        return index;
    }
    // Returns a record to the arena for reuse; the caller has released what
    // it owned.
    void Free(uint32_t index)
    {
        if (!index) return;
        new (&base[index]) Record();
        base[index].*FreeLink = freeList;
        freeList = index;
        ++freeCount;
    }
    // Gives every record back, and the memory with them.
    void Clear()
    {
        range.Release();
        base = nullptr;
        reserved = committed = 0;
        used = 1;
        freeList = 0;
        freeCount = 0;
    }

    Record* At(uint32_t index) const { return index ? base + index : nullptr; }
    // Numbers given out stay below this.
    size_t Most() const { return most; }
    // Records in use.
    size_t Count() const { return used - 1 - freeCount; }
    // Bytes of the range backed by memory.
    size_t CommittedBytes() const { return range.CommittedBytes(); }

protected:
    Record* base = nullptr;  // the range's start

private:
    // Reserves the range without memory behind it, halving the size asked
    // for while the system refuses it (down to sixteen chunks, for a limit
    // on the address space); false when even the smallest is refused.
    bool Reserve()
    {
        const size_t fewest = std::min(most, ChunkRecords * 16);
        const size_t bytes = range.Reserve(most * sizeof(Record), fewest * sizeof(Record));
        if (!bytes) return false;
        base = reinterpret_cast<Record*>(range.Base());
        reserved = std::min(most, bytes / sizeof(Record)) / ChunkRecords * ChunkRecords;
        return true;
    }

    size_t most;
    ReservedRange range;
    size_t reserved = 0;    // records the range can hold
    size_t committed = 0;   // records wholly inside its backed bytes
    size_t used = 1;        // records handed out at least once; 0 is never used
    uint32_t freeList = 0;  // freed records, linked through FreeLink
    size_t freeCount = 0;
};

#endif
