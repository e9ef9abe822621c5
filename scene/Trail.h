// Trail: the fading tube drawn behind a moving vehicle.  Each new position
// adds a ring of 20 points around the path; Draw joins the newest rings into
// tube segments, coloured in bands of three that fade with age.
#ifndef KV_SCENE_TRAIL_H
#define KV_SCENE_TRAIL_H

#include <cstdint>
#include <vector>

class DrawContext;

class Trail {
public:
    static constexpr int kRingPoints = 20;
    // Rings beyond this are refused (capacity is clamped to 1 .. kMaxCapacity).
    static constexpr int kMaxCapacity = 100000;

    Trail(int capacity, float radius);

    // Adds a ring for position; answers 1 when the ring index wrapped round,
    // else 0.  A position equal to the last shortens the trail by one ring.
    int Add(const float position[3]);
    // Draws min(visible, count) - 2 segments, newest first (lit, flat shading).
    void Draw(const DrawContext& context);
    // visible := n; a negative n takes the current count.
    void SetVisibleLength(int n);

    int GetCount() const { return count; }
    int GetHead() const { return head; }
    int GetCapacity() const { return capacity; }
    int GetVisible() const { return visible; }
    float GetRadius() const { return radius; }
    // Segments Draw would draw now.
    int SegmentCount() const;
    // Rings of segment i (0 newest): the newer ring and the one before it.
    void SegmentRings(int i, int& newer, int& older) const;
    // Point j of ring r and its normal (unit normal × 32767).
    const float* RingPoint(int r, int j) const;
    const int16_t* RingNormal(int r, int j) const;
    const float* RingColour(int i) const;

private:
    // Builds the ring at head for P; false when P repeats the last point.
    bool BuildRing(const float p[3]);
    int Wrap(int r) const;

    int head = 0;
    int count = 0;
    int visible;
    int capacity;
    float sine[kRingPoints + 1];
    float cosine[kRingPoints + 1];
    std::vector<float> positions;   // capacity × 20 × 3
    std::vector<int16_t> normals;   // capacity × 20 × 3
    std::vector<float> colours;     // capacity × 3
    float up[3] = {0, 0, 0};
    float side[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float last[3] = {0, 0, 0};
    float previous[3] = {0, 0, 0};
    float radius;
};

#endif
