// ReservedRange: one range of address space reserved without memory behind
// it and backed from its start a piece at a time, so that what is placed in
// it never moves.  The sounding quadtree keeps its node records and its
// cells' point blocks in ranges of their own.
#ifndef KV_SOUNDINGS_RESERVEDRANGE_H
#define KV_SOUNDINGS_RESERVEDRANGE_H

#include <cstddef>
#include <cstdint>

class ReservedRange {
public:
    // Bytes backed at a time once the range holds this much: one huge page,
    // which the system is asked for in a range that wants them, so that the
    // memory of a survey is made in a few faults rather than in thousands.
    // Otherwise, or where there are no huge pages, the piece is made of
    // small ones at once.
    static constexpr size_t CommitBytes = size_t(2) << 20;
    // The first piece: the first CommitBytes are backed in pieces that start
    // at this size and double, so that a small tree holds tens of kilobytes
    // and not a whole huge page.
    static constexpr size_t FirstCommitBytes = size_t(64) << 10;

    // A range whose full pieces are asked to be huge pages when hugePages.
    explicit ReservedRange(bool hugePages = true) : hugePages(hugePages) {}
    ~ReservedRange() { Release(); }
    ReservedRange(const ReservedRange&) = delete;
    ReservedRange& operator=(const ReservedRange&) = delete;

    // Reserves at most mostBytes, halving the size asked for while the
    // system refuses it down to fewestBytes; returns the bytes reserved (a
    // multiple of CommitBytes), 0 when even the smallest was refused.
    size_t Reserve(size_t mostBytes, size_t fewestBytes);
    // Backs the next piece with memory and returns the bytes now backed;
    // throws std::bad_alloc when the system refuses the memory or the
    // reservation is used up.
    size_t Commit();
    // Unmaps the range; Reserve may be called again.
    void Release();

    // The start of the range, at a multiple of CommitBytes; none before
    // Reserve.
    char* Base() const { return base; }
    size_t CommittedBytes() const { return committed; }
    // Whether p points into the reserved range.
    bool Owns(const void* p) const
    {
        const char* c = static_cast<const char*>(p);
        return base && c >= base && c < base + reserved;
    }

private:
    bool hugePages;
    void* range = nullptr;  // the mapping, with a piece to spare for the alignment
    char* base = nullptr;
    size_t mapped = 0;     // bytes of the mapping
    size_t reserved = 0;   // bytes from base that may be backed
    size_t committed = 0;  // bytes from base backed by memory
};

#endif
