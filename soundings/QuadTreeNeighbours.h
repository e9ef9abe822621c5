// The neighbour look-ups of base cells (QuadTreeStore), inline in each
// source that calls them for every cell: value updates and drawing look up
// four neighbours of each of a survey's millions of cells, where a call
// each made the update of a gridding in ping order slower.  Included only
// by the tree's own sources.
#ifndef KV_SOUNDINGS_QUADTREENEIGHBOURS_H
#define KV_SOUNDINGS_QUADTREENEIGHBOURS_H

#include "soundings/QuadDirections.h"
#include "soundings/QuadTreeStore.h"

// The cell next to a cell in a direction: a sibling in its block, or a cell
// of the block of its parent's neighbour; 0 when there is none.
inline uint32_t QuadTreeStore::CellNeighbour(uint32_t id, int direction) const
{
    const QuadCellBlock* block = &cells.BlockOf(id);
    const int q = int(id & 3);
    const int sibling = QuadDirections::Sibling[direction][q];
    if (sibling >= 0) return block->cells[sibling].IsPresent() ? (id & ~3u) | uint32_t(sibling) : 0;
    const QuadNode* parent = Up(block->parent);
    if (!parent) return 0;
    const QuadNode* beyond = Up(QuadDirections::LinkToward(parent, direction));
    if (!beyond) return 0;
    const uint32_t other = beyond->children[0];
    const int across = QuadDirections::Across[direction][q];
    return other && cells.BlockOf(other * 4).cells[across].IsPresent() ? other * 4 + uint32_t(across) : 0;
}

// The blocks of the neighbours of a level-2 node, by direction (0 for none).
inline void QuadTreeStore::BlocksBeside(const QuadNode* node, uint32_t beside[4]) const
{
    for (int direction = 0; direction < 4; ++direction) {
        const QuadNode* beyond = Up(QuadDirections::LinkToward(node, direction));
        beside[direction] = beyond ? beyond->children[0] : 0;
    }
}

// The cell next to the cell at quadrant q of a block in a direction, given
// the blocks beside the block (those of its parent's neighbours); 0 for none.
inline uint32_t QuadTreeStore::CellBeside(uint32_t block, const uint32_t beside[4], int q, int direction) const
{
    const int sibling = QuadDirections::Sibling[direction][q];
    if (sibling >= 0) return cells.At(block)->cells[sibling].IsPresent() ? block * 4 + uint32_t(sibling) : 0;
    const uint32_t other = beside[direction];
    const int across = QuadDirections::Across[direction][q];
    return other && cells.At(other)->cells[across].IsPresent() ? other * 4 + uint32_t(across) : 0;
}

#endif
