// PointRing: the last n soundings, drawn as short vertical markers.
#ifndef KV_SOUNDINGS_POINTRING_H
#define KV_SOUNDINGS_POINTRING_H

#include <cstddef>
#include <vector>

class PointRing {
public:
    // A ring of n points (at least 1).
    explicit PointRing(int n);
    // Stores p as the newest point.  The first point goes to slot 1; slot 0 is
    // first written when the ring wraps.
    void Push(const float p[3]);
    // Draws a line from each point written so far to the point 5 above it,
    // unlit (lighting stays off after).
    void Draw() const;

    int Capacity() const { return capacity; }
    int Head() const { return head; }
    bool Full() const { return full; }
    // Number of points written so far (at most the capacity).
    int Size() const { return full ? capacity : head; }
    // Slot i's point (three floats).
    const float* Slot(int i) const { return &points[3 * static_cast<size_t>(i)]; }

private:
    std::vector<float> points;
    int head = 0;
    int capacity;
    bool full = false;
};

#endif
