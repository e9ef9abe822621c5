/*
 * Turns a sounding into the quadtree record its handler name calls for. KindOf maps the name to a
 * kind, and Grid builds that kind's record on the stack and hands the tree its address. The radius
 * and resolution checks are separate calls for stream set-up; Grid repeats neither, so the radius
 * reaches InsertArea as given. No state is kept between calls.
 */
#include "soundings/SoundingGridder.h"

#include <cmath>
#include <cstdio>

#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"

SoundingGridder::Kind SoundingGridder::KindOf(const std::string& handler, bool allowMin)
{
    if (handler == "s") return Median;
    if (handler == "sa") return Mean;
    // Without allowMin, "min" falls through to None, and Grid then inserts nothing and answers
    // false.
    if (handler == "min" && allowMin) return Shallowest;
    if (handler == "swa") return Weighted;
    return None;
}

bool SoundingGridder::Grid(ZEB_QuadTree& tree, Kind kind, double radius, float x, float y, float z)
{
    switch (kind) {
    case Median: {
        TERN_LAB::XYZPoint record(x, y, z);
        tree.Insert(&record, x, y);
        return true;
    }
    case Mean: {
        XYZPointAvg record(x, y, z);
        tree.Insert(&record, x, y);
        return true;
    }
    case Shallowest: {
        XYZPointMin record(x, y, z);
        tree.Insert(&record, x, y);
        return true;
    }
    case Weighted: {
        XYZPointWA record(x, y, z, radius);
        // A sounding at x = 100 with radius 2 covers x from 98 to 102.
        tree.InsertArea(&record, x - radius, y - radius, x + radius, y + radius);
        return true;
    }
    case None:
        break;
    }
    return false;
}

bool SoundingGridder::RadiusFits(const ZEB_QuadTree& tree, double radius)
{
    // The side of the square, twice the radius, is what is limited: radius 3 over cells of 0.5
    // spans 12 cells. A NaN radius fails the first comparison.
    return radius > 0.0 && 2.0 * radius <= ZEB_QuadTree::MaxAreaCells * tree.CellSize();
}

bool SoundingGridder::CheckRadius(const char* who, const ZEB_QuadTree& tree, double radius)
{
    if (RadiusFits(tree, radius)) return true;
    std::fprintf(stderr, "%s: the weighted-average radius %g must be above 0 and at most %g for cells of %g; "
                 "weighted soundings are not gridded\n",
                 who, radius, ZEB_QuadTree::MaxAreaCells * tree.CellSize() / 2.0, tree.CellSize());
    return false;
}

bool SoundingGridder::CheckResolution(const char* who, double resolution)
{
    // Infinity passes the first test, so isfinite has to reject it.
    if (resolution > 0.0 && std::isfinite(resolution)) return true;
    std::fprintf(stderr, "%s: resolution %g is not a positive number; soundings are not gridded until a stream "
                 "is initialised with one\n", who, resolution);
    return false;
}
