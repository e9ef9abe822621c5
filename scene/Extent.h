// Extent: a box grown point by point, for the extents objects answer when a
// view is framed on them.  Bounds arrays are in the objects' local-bounds
// order: y maximum, y minimum, x maximum, x minimum, z maximum, z minimum.
#ifndef KV_SCENE_EXTENT_H
#define KV_SCENE_EXTENT_H

struct Extent {
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
    bool empty = true;

    // Grows the box to hold the point; points that are not finite are left out.
    void Add(double x, double y, double z);
    // Grows the box to hold a bounds array.
    void AddBounds(const double bounds[6]);
    // The box as a bounds array; false (out untouched) while empty.
    bool ToBounds(double out[6]) const;
    // The box as a bounds array relative to the point at (x, y, z), as an
    // object's bounds are relative to its position; false while empty.
    bool ToBoundsFrom(const double at[3], double out[6]) const;
};

#endif
