// SoundingGridder: the record step shared by the streams and sounding files:
// a handler name chooses the record class a sounding enters the quadtree as.
#ifndef KV_SOUNDINGS_SOUNDINGGRIDDER_H
#define KV_SOUNDINGS_SOUNDINGGRIDDER_H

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

    // Whether weighted soundings of this radius can be gridded into tree: a
    // positive radius whose square the tree takes (ZEB_QuadTree::InsertArea).
    static bool RadiusFits(const ZEB_QuadTree& tree, double radius);
    // For a stream about to grid weighted soundings: when the radius does not
    // fit, says so on the error stream (naming who) and answers false.
    static bool CheckRadius(const char* who, const ZEB_QuadTree& tree, double radius);
    // Whether a resolution can size a tree's cells; when not, says so on the
    // error stream (naming who) and answers false.
    static bool CheckResolution(const char* who, double resolution);
};

#endif
