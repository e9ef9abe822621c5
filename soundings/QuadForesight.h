// QuadForesight: the soundings a sounding quadtree has been told will come
// (QuadCellLocator::Foresee), in a ring, each taken a stage further at each
// call, and found again when its own insertion comes.  What the stages ask
// of the memory is the locator's; this keeps only the order and the count.
#ifndef KV_SOUNDINGS_QUADFORESIGHT_H
#define KV_SOUNDINGS_QUADFORESIGHT_H

#include <cmath>
#include <cstddef>
#include <cstdint>

struct QuadCell;

class QuadForesight {
public:
    // How many insertions ahead a caller tells of a sounding, and the calls
    // between two stages.
    static constexpr size_t Ahead = 24;
    static constexpr size_t Gap = 4;

    struct Point {
        double x = 0.0, y = 0.0;
        size_t call = 0;  // the call that told of it
        uint64_t hash = 0;               // its index key's hash
        uint32_t node = 0;               // the index's guess at its cell's parent
        const QuadCell* cell = nullptr;  // its cell record, once asked for
        bool indexed = false;            // whether the index could place it
    };

    // Points beside one another are those less than width apart.
    explicit QuadForesight(double width) : besideWidth(width) {}

    // Counts a call for (x, y); answers whether the stages are to run for
    // it (its number in at, and whether it lies away from the point before
    // it in away): a point beside the one before it (soundings along a
    // swath) will find its cell beside the last one, and while no point
    // ahead waits, nothing is to be done.
    bool Count(double x, double y, size_t& at, bool& away)
    {
        away = !(std::fabs(x - lastX) < besideWidth && std::fabs(y - lastY) < besideWidth);
        lastX = x;
        lastY = y;
        at = calls++;
        return away || at < lastIndexed + Ahead - Gap;
    }
    // The entry of call at, made afresh for (x, y).
    Point& Start(size_t at, double x, double y)
    {
        Point& p = ring[at % Ring];
        p = Point();
        p.x = x;
        p.y = y;
        p.call = at;
        return p;
    }
    // Marks call at as one the index placed.
    void Indexed(size_t at) { lastIndexed = at + 1; }
    // The entry of the call back calls before at, when the index placed it.
    Point* Back(size_t at, size_t back)
    {
        if (at < back) return nullptr;
        Point& p = ring[(at - back) % Ring];
        return p.indexed && p.call == at - back ? &p : nullptr;
    }
    // The entry told of Ahead calls ago, when it is (x, y): the sounding
    // now being inserted, as a caller that keeps to the rule tells of it.
    const Point* Now(double x, double y) const
    {
        if (calls <= Ahead) return nullptr;
        const Point& p = ring[(calls - 1 - Ahead) % Ring];
        return p.call == calls - 1 - Ahead && p.x == x && p.y == y ? &p : nullptr;
    }

private:
    // Longer than the distance ahead, so that a point's entry is still
    // there when it is inserted.
    static constexpr size_t Ring = 32;
    static_assert(Ring > Ahead, "a point's entry outlives the wait");
    Point ring[Ring];
    size_t calls = 0;
    size_t lastIndexed = 0;  // the last call the index placed, plus one
    double lastX = HUGE_VAL, lastY = HUGE_VAL;
    double besideWidth;
};

#endif
