// QuadNodeIndex: the nodes of one level of a sounding quadtree by their
// place on that level's grid of squares.  A sounding far from the last cell
// (a survey merged from several lines, a file sorted by another tool) finds
// the node above its cell in a probe or two here, where a climb toward the
// root and a descent of a dozen levels chased a pointer to a node that was
// not in the cache at every step.
#ifndef KV_SOUNDINGS_QUADNODEINDEX_H
#define KV_SOUNDINGS_QUADNODEINDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "soundings/QuadNodeArena.h"

class QuadNodeIndex {
public:
    // An index of nodes of the arena; it knows nothing until Start.
    explicit QuadNodeIndex(const QuadNodeArena& arena) : arena(arena) {}

    // Starts the grid of squares size wide whose corner one is at (x0, y0),
    // and the node numbers below mostNodes that the index will hold.
    void Start(double x0, double y0, double size, size_t mostNodes);
    bool Started() const { return size > 0.0; }
    // Enters a node (already placed at its centre).  A node whose square is
    // too far from the grid's corner for its numbers is left out: Find then
    // answers none for its points, and the caller takes the long way.
    void Insert(uint32_t node);
    // Takes a node out (one never entered is let be).
    void Erase(uint32_t node);
    // The node whose square on the grid holds (x, y); 0 for none.  Which
    // square a point on a border falls in is told by arithmetic here and
    // by the node's own comparisons in the tree, so the caller checks.
    uint32_t Find(double x, double y) const;
    // For a sounding yet to come: the hash of its square's key (false when
    // it has none), whose slot is then asked of the memory; and later, the
    // node that slot most likely names (no node is read to be sure), 0 for
    // none.  Hints only: a wrong one costs a wasted read.
    bool Foresee(double x, double y, uint64_t& hash) const;
    uint32_t Guess(uint64_t hash) const;
    // Forgets every node and the grid.
    void Clear();
    size_t Count() const { return count; }
    // Bytes the table takes.
    size_t Bytes() const { return slots.size() * sizeof(uint32_t); }

private:
    // A square's column and row packed in one word; false for a point
    // outside the numbers a word holds.
    bool Key(double x, double y, uint64_t& key) const;
    bool KeyOf(uint32_t node, uint64_t& key) const;
    static uint64_t Hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }
    size_t Home(uint64_t hash) const { return size_t(hash >> shift); }
    // The hash's bits the slot keeps beside the node number.
    uint32_t Tag(uint64_t hash) const { return nodeBits >= 32 ? 0 : uint32_t(hash >> 8) << nodeBits; }
    void Place(uint32_t node, uint64_t hash);
    void Grow();

    const QuadNodeArena& arena;
    double x0 = 0.0, y0 = 0.0, size = 0.0;
    double perSize = 0.0;  // 1 / size: a product is cheaper than a quotient
    // A slot holds a node number in its low bits and, in the bits the
    // numbers leave free, a few bits of its key's hash, so that a probe
    // that meets another node's slot rarely reads that node.
    uint32_t nodeMask = UINT32_MAX;
    unsigned nodeBits = 32;
    std::vector<uint32_t> slots;  // a power of two, at most half full; 0 is free
    unsigned shift = 64;
    size_t count = 0;
};

#endif
