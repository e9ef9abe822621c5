// QuadNodeArena: the node records of one sounding quadtree above its base
// cells, numbered so that the tree's links are 32-bit numbers rather than
// pointers.  A survey grids millions of cells, and each node carries seven
// links and four children, so halving the links is most of what a node
// costs.  The records live in one reserved range (RecordArena); freed ones
// wait linked through their nextInRow.
#ifndef KV_SOUNDINGS_QUADNODEARENA_H
#define KV_SOUNDINGS_QUADNODEARENA_H

#include <cstddef>
#include <cstdint>

#include "soundings/QuadNode.h"
#include "soundings/RecordArena.h"

class QuadNodeArena : public RecordArena<QuadNode, &QuadNode::nextInRow> {
public:
    // Records the range is asked for first (about 21 GB of address space at
    // 80 bytes a record, some 3 billion soundings of a dense survey).
    static constexpr size_t MostRecords = size_t(1) << 28;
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
    explicit QuadNodeArena(size_t mostRecords = MostRecords) : RecordArena(mostRecords, UINT32_MAX) {}

    uint32_t IndexOf(const QuadNode* node) const { return node ? static_cast<uint32_t>(node - base) : 0; }
};

#endif
