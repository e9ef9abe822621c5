/*
 * Maps a handler name to a kind, and a kind to the record class that carries one sounding into the
 * quadtree. A "min" that is not allowed falls through to None, for which Grid leaves the tree
 * untouched and answers false.
 */
#include "remote/SoundingGridder.h"

#include "remote/ZEB_Data.h"
#include "remote/ZEB_QuadTree.h"

SoundingGridder::Kind SoundingGridder::KindOf(const std::string& handler, bool allowMin)
{
    if (handler == "s") return Median;
    if (handler == "sa") return Mean;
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
        // With x 10, y 20 and radius 5, the record covers 5 to 15 in x and 15 to 25 in y.
        tree.InsertArea(&record, x - radius, y - radius, x + radius, y + radius);
        return true;
    }
    case None:
        break;
    }
    return false;
}
