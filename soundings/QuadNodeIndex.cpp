// QuadNodeIndex: an open-addressed table of node numbers, probed linearly,
// whose keys are worked out again from the nodes' own centres.
#include "soundings/QuadNodeIndex.h"

#include <cmath>

namespace {
// Columns and rows are kept in 31 bits each, signed.
constexpr double MostSquares = 1073741824.0;  // 2^30
}  // namespace

void QuadNodeIndex::Start(double left, double bottom, double side, size_t mostNodes)
{
    Clear();
    x0 = left;
    y0 = bottom;
    size = side;
    perSize = 1.0 / side;
    unsigned bits = 1;
    while (bits < 32 && (uint64_t(1) << bits) < mostNodes) ++bits;
    nodeBits = bits;
    nodeMask = uint32_t((uint64_t(1) << bits) - 1);
}

void QuadNodeIndex::Clear()
{
    slots.clear();
    slots.shrink_to_fit();
    shift = 64;
    count = 0;
    size = 0.0;
}

bool QuadNodeIndex::Key(double x, double y, uint64_t& key) const
{
    const double i = std::floor((x - x0) * perSize), j = std::floor((y - y0) * perSize);
    if (!(std::fabs(i) < MostSquares && std::fabs(j) < MostSquares)) return false;
    key = uint64_t(uint32_t(int32_t(i))) << 32 | uint32_t(int32_t(j));
    return true;
}

// A node's key from its centre, half a square from any border, so that
// rounding never moves it to the next square.
bool QuadNodeIndex::KeyOf(uint32_t node, uint64_t& key) const
{
    const QuadNode* n = arena.At(node);
    return Key(n->cx, n->cy, key);
}

void QuadNodeIndex::Place(uint32_t node, uint64_t hash)
{
    const size_t mask = slots.size() - 1;
    const uint32_t slot = node | Tag(hash);
    for (size_t i = Home(hash);; i = (i + 1) & mask)
        if (!slots[i]) {
            slots[i] = slot;
            return;
        }
}

void QuadNodeIndex::Grow()
{
    std::vector<uint32_t> old;
    old.swap(slots);
    slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    shift = 64 - unsigned(__builtin_ctzll(slots.size()));
    for (uint32_t slot : old) {
        uint64_t key;
        const uint32_t node = slot & nodeMask;
        if (slot && KeyOf(node, key)) Place(node, Hash(key));
    }
}

void QuadNodeIndex::Insert(uint32_t node)
{
    uint64_t key;
    if (!Started() || !node || !KeyOf(node, key)) return;
    if ((count + 1) * 2 > slots.size()) Grow();
    Place(node, Hash(key));
    ++count;
}

uint32_t QuadNodeIndex::Find(double x, double y) const
{
    uint64_t key;
    if (!count || !Key(x, y, key)) return 0;
    const uint64_t hash = Hash(key);
    const uint32_t tag = Tag(hash);
    const size_t mask = slots.size() - 1;
    for (size_t i = Home(hash);; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        if (!slot) return 0;
        uint64_t other;
        if ((slot & ~nodeMask) == tag && KeyOf(slot & nodeMask, other) && other == key) return slot & nodeMask;
    }
}

void QuadNodeIndex::Erase(uint32_t node)
{
    uint64_t key;
    if (!count || !node || !KeyOf(node, key)) return;
    const size_t mask = slots.size() - 1;
    size_t i = Home(Hash(key));
    for (;; i = (i + 1) & mask) {
        if (!slots[i]) return;  // never entered
        if ((slots[i] & nodeMask) == node) break;
    }
    // Backward shift: each later slot of the run moves into the gap unless
    // its home lies cyclically after the gap and up to itself.
    slots[i] = 0;
    --count;
    for (size_t gap = i, j = (i + 1) & mask; slots[j]; j = (j + 1) & mask) {
        uint64_t other = 0;
        KeyOf(slots[j] & nodeMask, other);
        const size_t home = Home(Hash(other));
        const bool stays = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
        if (stays) continue;
        slots[gap] = slots[j];
        slots[j] = 0;
        gap = j;
    }
}

bool QuadNodeIndex::Foresee(double x, double y, uint64_t& hash) const
{
    uint64_t key;
    if (!count || !Key(x, y, key)) return false;
    hash = Hash(key);
    __builtin_prefetch(&slots[Home(hash)]);
    return true;
}

uint32_t QuadNodeIndex::Guess(uint64_t hash) const
{
    if (!count) return 0;
    const uint32_t tag = Tag(hash);
    const size_t mask = slots.size() - 1;
    for (size_t i = Home(hash), probes = 0; probes < 4; i = (i + 1) & mask, ++probes) {
        const uint32_t slot = slots[i];
        if (!slot) return 0;
        if ((slot & ~nodeMask) == tag) return slot & nodeMask;
    }
    return 0;
}
