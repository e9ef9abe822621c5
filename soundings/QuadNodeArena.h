// QuadNodeArena: the node records of one sounding quadtree's levels above
// the base, numbered so that the tree's links are 32-bit numbers rather than
// pointers.  A survey grids millions of cells, and each node carries seven
// links and four children, so halving the links is most of what a node
// costs.
//
// The records live in one reserved range of address space, committed a piece
// at a time as the tree grows: a record never moves, so a node's address and
// its number convert both ways by arithmetic alone.  Number 0 is never given
// out and stands for "no node".
#ifndef KV_SOUNDINGS_QUADNODEARENA_H
#define KV_SOUNDINGS_QUADNODEARENA_H

#include <cstddef>
#include <cstdint>

#include "soundings/QuadNode.h"
#include "soundings/ReservedRange.h"

class QuadNodeArena {
public:
    // Records the range is asked for first (about 21 GB of address space at
    // 80 bytes a record, some 3 billion soundings of a dense survey).
    static constexpr size_t MostRecords = size_t(1) << 28;
    // The arena's sizes are whole multiples of this many records.
    static constexpr size_t ChunkRecords = 4096;
    // Bytes committed at a time once the arena holds this much: one huge
    // page, so that the memory of a million records is made in fifty faults
    // rather than in twenty-five thousand (about a tenth of a survey's
    // gridding went to making pages).
    static constexpr size_t CommitBytes = ReservedRange::CommitBytes;
    // The first piece: the first CommitBytes are committed in pieces that
    // start at this size and double, so that a small tree (a short file, a
    // stream that has had a few pings) holds tens of kilobytes and not a
    // whole huge page.
    static constexpr size_t FirstCommitBytes = ReservedRange::FirstCommitBytes;

    // An arena of at most mostRecords - 1 records (number 0 is never used).
    explicit QuadNodeArena(size_t mostRecords = MostRecords);
    ~QuadNodeArena();
    QuadNodeArena(const QuadNodeArena&) = delete;
    QuadNodeArena& operator=(const QuadNodeArena&) = delete;

    // Whether n more records can be had; reserves the range on first use.
    bool HasRoom(size_t n);
    // A fresh, default-initialised record and its number; 0 when the range is
    // full.  Throws std::bad_alloc when the system refuses the memory.
    uint32_t New();
    // Returns a record to the arena for reuse; the caller has released what
    // the record owned.
    void Free(uint32_t index);
    // Gives every record back, and the memory with them.
    void Clear();

    QuadNode* At(uint32_t index) const { return index ? base + index : nullptr; }
    uint32_t IndexOf(const QuadNode* node) const { return node ? static_cast<uint32_t>(node - base) : 0; }
    // Records in use.
    size_t Count() const { return used - 1 - freeCount; }
    // Bytes of the range backed by memory.
    size_t CommittedBytes() const { return range.CommittedBytes(); }

private:
    bool Reserve();
    void Commit();

    size_t most;
    ReservedRange range;
    QuadNode* base = nullptr;  // the range's start
    size_t reserved = 0;       // records the range can hold
    size_t committed = 0;      // records wholly inside its backed bytes
    size_t used = 1;        // records handed out at least once; 0 is never used
    uint32_t freeList = 0;  // freed records, linked through their nextInRow
    size_t freeCount = 0;
};

#endif
