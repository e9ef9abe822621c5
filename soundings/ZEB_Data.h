// ZEB_Data and ZEB_DataHandler: the records a sounding enters the quadtree as,
// and the per-cell aggregators that turn a cell's records into its height.
// Each record class creates the aggregator of its kind when a cell receives
// its first record; streams pick the record class by a handler name.
#ifndef KV_SOUNDINGS_ZEB_DATA_H
#define KV_SOUNDINGS_ZEB_DATA_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "soundings/PointBlocks.h"
#include "soundings/QuadNode.h"

class ZEB_DataHandler;

// A transient record: handlers copy what they keep, the caller frees it.
class ZEB_Data {
public:
    virtual ~ZEB_Data() = default;
    // Returns a new aggregator for node (the node owns it).
    virtual ZEB_DataHandler* CreateHandler(QuadNode* node) const = 0;
    // The same, for a cell of a tree that keeps its cells' soundings in
    // blocks: a handler that keeps every sounding is made there and keeps
    // them there (the tree destroys it, and gives the blocks back whole).
    // The others are CreateHandler's.
    virtual ZEB_DataHandler* CreateHandlerIn(QuadNode* node, PointBlocks& blocks) const
    {
        (void)blocks;
        return CreateHandler(node);
    }
    // Whether the record may enter the tree: a height that is not a number
    // would spoil its cell's value and, through the means, every cell above.
    // Decided when the record is made (its values cannot change after), so
    // that the tree asks it without a call for every sounding.
    bool Takeable() const { return takeable; }
    // What a cell that starts with this record aggregates in: a handler
    // (CreateHandler's), or for the simple classes the cell's own record.
    QuadNode::Store CellStore() const { return cellStore; }

protected:
    bool takeable = true;
    QuadNode::Store cellStore = QuadNode::HandlerStore;
};

// A point record: x, y and a height z.  Every record class of this system is
// one, so any handler can read any record (streams may change their handler
// name while the shared tree keeps its cells).
class ZEB_PointData : public ZEB_Data {
public:
    ZEB_PointData(float x, float y, float z) : x(x), y(y), z(z) { takeable = std::isfinite(z); }
    // The reach of a weighted record; 0 for the others, which reach no centre.
    virtual double Radius() const { return 0.0; }
    const float x, y, z;
};

namespace TERN_LAB {
// Handler "s": the cell keeps every sounding and answers their median.
class XYZPoint : public ZEB_PointData {
public:
    using ZEB_PointData::ZEB_PointData;
    ZEB_DataHandler* CreateHandler(QuadNode* node) const override;
    ZEB_DataHandler* CreateHandlerIn(QuadNode* node, PointBlocks& blocks) const override;
};
}  // namespace TERN_LAB

// Handler "sa": the mean height of the cell's soundings.  The tree keeps it
// in the cell's record (CellMean), as XYZPointAvgHandler would compute it.
class XYZPointAvg : public ZEB_PointData {
public:
    XYZPointAvg(float x, float y, float z) : ZEB_PointData(x, y, z) { cellStore = QuadNode::MeanStore; }
    ZEB_DataHandler* CreateHandler(QuadNode* node) const override;
};

// Handler "min": the shallowest sounding (the greatest height) of the cell.
// The tree keeps that height in the cell's record, as XYZPointMinHandler
// would answer it.
class XYZPointMin : public ZEB_PointData {
public:
    XYZPointMin(float x, float y, float z) : ZEB_PointData(x, y, z) { cellStore = QuadNode::ShallowestStore; }
    ZEB_DataHandler* CreateHandler(QuadNode* node) const override;
};

// Handler "swa": a sounding that counts for every cell centre within radius,
// weighted by 1 - distance / radius.
class XYZPointWA : public ZEB_PointData {
public:
    XYZPointWA(float x, float y, float z, double radius) : ZEB_PointData(x, y, z), radius(radius) {}
    ZEB_DataHandler* CreateHandler(QuadNode* node) const override;
    double Radius() const override { return radius; }
    double radius;
};

// The per-cell aggregator.  `empty` stays 1 until a record counts; the
// quadtree removes a handler still empty after an area insertion.  Handlers
// that keep every record they are given clear it on their first record, so an
// area insertion never removes soundings a cell already holds.
class ZEB_DataHandler {
public:
    virtual ~ZEB_DataHandler() = default;
    // Returns the cell's height.
    virtual double GetValue() const = 0;
    // Takes one record (of the class that created this handler).
    virtual void Add(const ZEB_Data* record) = 0;
    // Asks the memory for what the next Add will read, a hint for a tree
    // that knows the cell's next sounding is some way off; changes nothing.
    virtual void Prefetch() const {}
    // Debug displays: the cell's points linked to the centre of the box, and
    // the points alone.
    virtual void DrawLinks(double x0, double x1, double y0, double y1) const;
    virtual void DrawPoints() const;
    // Debug listing of the cell's points.
    virtual void Dump(FILE* f) const;

    int empty = 1;
};

// "s": every point of the cell, ordered by z greatest first; the value is the
// z at position floor(count / 2), the median (lower middle for even counts).
// Each new point is placed after those of greater or equal z as it is added,
// while the cell's points are still in the cache: placed later, when the
// value is asked for, the same moves cost a fetch of every cell from memory.
// A point takes 8 bytes: its z as given, and its x and y as half-precision
// offsets from the cell's first point, which the block keeps once in front
// of the points.  Decoded, x and y lie within about 1/2000 of the cell size
// of the originals, finer than a float's own step at survey coordinates;
// they serve only the debug displays, which still show every point.  The
// block's capacity is a function of the count (see Capacity), so the handler
// needs no field for it: vtable, `empty`, count, block and the blocks it
// comes from make 32 bytes.  Capacities start at 16 points and grow by a
// quarter to a half, not twice, since a survey fills most cells with a few
// tens of soundings: a cell of a handful of soundings takes more than it
// needs, and a full one is copied fewer times.  A handler of a tree takes
// its blocks from the tree's PointBlocks, one without from the general
// allocator, where each block's size fills its chunk without a tail.
class XYZPointHandler : public ZEB_DataHandler {
public:
    struct Point {
        float x, y, z;
    };
    // A handler whose blocks come from blocks (none: the general allocator).
    explicit XYZPointHandler(PointBlocks* blocks = nullptr) : blocks(blocks) {}
    ~XYZPointHandler() override;
    XYZPointHandler(const XYZPointHandler&) = delete;
    XYZPointHandler& operator=(const XYZPointHandler&) = delete;

    double GetValue() const override;
    // Throws std::bad_alloc when the storage cannot grow (the cell is kept
    // as it was).
    void Add(const ZEB_Data* record) override;
    void Prefetch() const override;
    void DrawLinks(double x0, double x1, double y0, double y1) const override;
    void DrawPoints() const override;
    void Dump(FILE* f) const override;
    int Count() const { return static_cast<int>(count); }
    // Returns the points in order, greatest z first, x and y decoded.
    std::vector<Point> Points() const;
    // Returns the number of points a block holds while the cell has n
    // points (n >= 1): the smallest capacity of the growth sequence 16, 20,
    // 24, 32, 40, 48, 64, then about a quarter more each step, at least n.
    static uint64_t Capacity(uint64_t n);

    // One kept point: z as given, x and y as halves of the offsets.
    struct Entry {
        float z;
        uint16_t dx, dy;
    };
    // The front of a block: the reference x, y (the first point's).
    struct Origin {
        float x, y;
    };

private:
    Entry* Entries() const { return reinterpret_cast<Entry*>(block + 1); }
    // Returns point i decoded.
    Point Decode(uint32_t i) const;
    // Moves the points into a block of the next capacity; throws
    // std::bad_alloc, keeping the old block, when that fails.
    void Grow();
    // A block of capacity entries, and giving one back.
    Origin* TakeBlock(uint64_t capacity);
    void GiveBlock(Origin* old, uint64_t capacity);

    uint32_t count = 0;
    Origin* block = nullptr;  // Origin, then Capacity(count) entries
    PointBlocks* blocks;      // where blocks come from, none for the general allocator
};

// "sa": the mean of z.
class XYZPointAvgHandler : public ZEB_DataHandler {
public:
    double GetValue() const override { return count ? sum / count : 0.0; }
    void Add(const ZEB_Data* record) override;

private:
    // The count first: it fills the base class's last four bytes, so that a
    // handler takes 24 bytes, the smallest block the allocator gives.
    int count = 0;
    double sum = 0.0;
};

// "min": keeps the point with the greatest z (the shallowest sounding, heights
// being negative below the surface).
class XYZPointMinHandler : public ZEB_DataHandler {
public:
    double GetValue() const override { return z; }
    void Add(const ZEB_Data* record) override;

private:
    // Whether a point is kept is `empty`: every record counts here.  Without
    // a flag of its own the handler takes 24 bytes.
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// "swa": the distance-weighted mean of the records that reach the cell centre.
class XYZPointWAHandler : public ZEB_DataHandler {
public:
    XYZPointWAHandler(double centreX, double centreY) : centreX(centreX), centreY(centreY) {}
    double GetValue() const override { return value; }
    void Add(const ZEB_Data* record) override;
    void DrawPoints() const override;

private:
    double weightedSum = 0.0;
    double weightTotal = 0.0;
    double value = 0.0;
    double centreX, centreY;
};

#endif
