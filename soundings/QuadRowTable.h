// QuadRowTable: the rows of one quadtree level by their centre y.  A new node
// that has no neighbour in its row is placed by looking its row up here, and
// a survey line that grows westward does so for every new cell, so the
// lookup is a multiply and a probe or two rather than a general hash map's
// hashing of the key's bytes and division by a prime.
#ifndef KV_SOUNDINGS_QUADROWTABLE_H
#define KV_SOUNDINGS_QUADROWTABLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct QuadRow;

class QuadRowTable {
public:
    // The row of centre y cy, or none.
    QuadRow* Find(double cy) const;
    // Enters the row of cy (which has none yet).
    void Insert(double cy, QuadRow* row);
    // Removes the row of cy, if there is one.
    void Erase(double cy);
    size_t Size() const { return count; }

private:
    struct Slot {
        uint64_t key = 0;
        QuadRow* row = nullptr;  // none: the slot is free
    };
    static uint64_t Key(double cy);
    size_t Home(uint64_t key) const;
    void Grow();

    std::vector<Slot> slots;  // a power of two in size, at most half full
    size_t count = 0;
};

#endif
