// SoundingGridder: the record step shared by the streams and sounding files:
// a handler name chooses the record class a sounding enters the quadtree as.
#ifndef KV_REMOTE_SOUNDINGGRIDDER_H
#define KV_REMOTE_SOUNDINGGRIDDER_H

#include <string>

class ZEB_QuadTree;

class SoundingGridder {
public:
    enum Kind { None, Median, Mean, Shallowest, Weighted };

    // The kind named by "s", "sa", "min" or "swa"; "min" only when allowMin
    // (the remote streams do not take it); any other name is None.
    static Kind KindOf(const std::string& handler, bool allowMin);

    // Inserts one sounding by kind: a point record at (x, y), or for Weighted
    // a record with radius over the square of half-width radius around it.
    // None takes nothing.  Answers whether a record was made.
    static bool Grid(ZEB_QuadTree& tree, Kind kind, double radius, float x, float y, float z);
};

#endif
