// QuadDirections: the fixed geometry of a quadtree's squares that every part
// of the sounding quadtree shares: the four directions, where each quadrant
// lies, which neighbour of a quadrant is a sibling and which lies under the
// parent's neighbour, and which way the root grows toward a point.
#ifndef KV_SOUNDINGS_QUADDIRECTIONS_H
#define KV_SOUNDINGS_QUADDIRECTIONS_H

#include <cstdint>

#include "soundings/QuadNode.h"

namespace QuadDirections {
enum { ToNorth = 0, ToEast = 1, ToSouth = 2, ToWest = 3 };
inline constexpr double QuadrantSign[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};  // NE SE SW NW
// For each direction and quadrant: the sibling's quadrant, or -1 when the
// neighbour lies under the parent's neighbour (at the quadrant in Across).
inline constexpr int Sibling[4][4] = {
    // NE  SE  SW  NW
    {-1, QuadNode::NE, QuadNode::NW, -1},  // north
    {-1, -1, QuadNode::SE, QuadNode::NE},  // east
    {QuadNode::SE, -1, -1, QuadNode::SW},  // south
    {QuadNode::NW, QuadNode::SW, -1, -1},  // west
};
inline constexpr int Across[4][4] = {
    {QuadNode::SE, -1, -1, QuadNode::SW},
    {QuadNode::NW, QuadNode::SW, -1, -1},
    {-1, QuadNode::NE, QuadNode::NW, -1},
    {-1, -1, QuadNode::SE, QuadNode::NE},
};
// The link of a node toward a direction.
inline uint32_t LinkToward(const QuadNode* node, int direction)
{
    return direction == ToNorth ? node->north
           : direction == ToEast ? node->east
           : direction == ToSouth ? node->south
                                  : node->west;
}

// Where the root grows toward (x, y): the old root's quadrant in the new
// node and the new centre, for an old root of half-size h at (cx, cy).
inline int GrowthStep(double x, double y, double h, double& cx, double& cy)
{
    if (x >= cx && y < cy) {
        cx += h, cy -= h;
        return QuadNode::NW;
    }
    if (x >= cx) {
        cx += h, cy += h;
        return QuadNode::SW;
    }
    if (y < cy) {
        cx -= h, cy -= h;
        return QuadNode::NE;
    }
    cx -= h, cy += h;
    return QuadNode::SE;
}

// Calls visit(quadrant) for each quadrant of node that the box (x0, y0,
// x1, y1) overlaps, in the order NW, SW, NE, SE.
template <class Visit>
void EachQuadrantInBox(const QuadNode* node, const double box[4], Visit visit)
{
    if (box[0] < node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NW);
        if (box[1] < node->cy) visit(QuadNode::SW);
    }
    if (box[2] > node->cx) {
        if (node->cy < box[3]) visit(QuadNode::NE);
        if (box[1] < node->cy) visit(QuadNode::SE);
    }
}

}  // namespace QuadDirections

#endif
