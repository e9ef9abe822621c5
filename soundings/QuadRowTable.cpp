// QuadRowTable: open addressing with linear probing over the bits of y.
#include "soundings/QuadRowTable.h"

#include <cstring>

// The bits of y, with -0 taken as 0 since the two are one row.
uint64_t QuadRowTable::Key(double cy)
{
    const double y = cy + 0.0;
    uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    return bits;
}

// Fibonacci hashing: the multiply spreads the bits that vary between rows,
// which are the low mantissa bits, into the top bits used as the slot (the
// table holds 16 slots or more, a power of two).
size_t QuadRowTable::Home(uint64_t key) const
{
    const int shift = 64 - __builtin_ctzll(slots.size());
    return size_t((key * 0x9E3779B97F4A7C15ULL) >> shift);
}

QuadRow* QuadRowTable::Find(double cy) const
{
    if (slots.empty()) return nullptr;
    const uint64_t key = Key(cy);
    const size_t mask = slots.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (!slot.row) return nullptr;
        if (slot.key == key) return slot.row;
    }
}

void QuadRowTable::Grow()
{
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.empty() ? 16 : old.size() * 2, Slot());
    count = 0;
    for (const Slot& slot : old)
        if (slot.row) {
            const size_t mask = slots.size() - 1;
            size_t i = Home(slot.key);
            while (slots[i].row) i = (i + 1) & mask;
            slots[i] = slot;
            ++count;
        }
}

void QuadRowTable::Insert(double cy, QuadRow* row)
{
    if (!row) return;
    if (2 * (count + 1) > slots.size()) Grow();
    const uint64_t key = Key(cy);
    const size_t mask = slots.size() - 1;
    size_t i = Home(key);
    while (slots[i].row && slots[i].key != key) i = (i + 1) & mask;
    if (!slots[i].row) ++count;
    slots[i] = Slot{key, row};
}

// Backward-shift deletion: the entries after the freed slot that would no
// longer be reached from their home move up, so no marker is left behind.
void QuadRowTable::Erase(double cy)
{
    if (slots.empty()) return;
    const uint64_t key = Key(cy);
    const size_t mask = slots.size() - 1;
    size_t i = Home(key);
    while (slots[i].row && slots[i].key != key) i = (i + 1) & mask;
    if (!slots[i].row) return;
    --count;
    for (size_t j = i;;) {
        slots[i] = Slot();
        for (;;) {
            j = (j + 1) & mask;
            if (!slots[j].row) return;
            const size_t home = Home(slots[j].key);
            // Entry j stays when its home lies cyclically in (i, j].
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) break;
        }
        slots[i] = slots[j];
        i = j;
    }
}
