// Trail rings and their drawing.
#include "scene/Trail.h"

#include <algorithm>
#include <cmath>
#include <GL/gl.h>

#include "core/PackedNormal.h"
#include "core/Vec3.h"

namespace {

// Normalises v unless it is shorter than 1e-5 (a degenerate frame), in
// double precision.
void Unit(float v[3])
{
    double d[3] = {v[0], v[1], v[2]};
    if (!vec3::NormaliseIfLong(d, 1e-5))
        return;
    for (int c = 0; c < 3; ++c)
        v[c] = static_cast<float>(d[c]);
}

}  // namespace

// Colours fade from white-ish to blue with age; every other band of three
// rings is darker, beginning with the newest.
Trail::Trail(int requestedCapacity, float tubeRadius)
    : capacity(std::clamp(requestedCapacity, 1, kMaxCapacity)), radius(tubeRadius)
{
    visible = capacity;
    positions.assign(static_cast<size_t>(capacity) * kRingPoints * 3, 0.0f);
    normals.assign(static_cast<size_t>(capacity) * kRingPoints * 3, 0);
    colours.resize(static_cast<size_t>(capacity) * 3);
    for (int i = 0; i < capacity; ++i) {
        // i is an age, 0 for the newest segment, not a slot in the ring buffer. With capacity 100,
        // i = 0 gives (1, 1, 0.8) darkened to (0.7, 0.7, 0.56), and i = 3 starts a bright band at
        // (0.97, 0.97, 0.8).
        float g = 1.0f - static_cast<float>(i) / static_cast<float>(capacity);
        float rgb[3] = {g, g, 0.8f};
        if ((i / 3) % 2 == 0)
            for (float& c : rgb)
                c *= 0.7f;
        for (int c = 0; c < 3; ++c)
            colours[static_cast<size_t>(3 * i + c)] = rgb[c];
    }
    const float step = static_cast<float>(6.2831853072 / kRingPoints);
    for (int k = 0; k < kRingPoints; ++k) {
        float angle = static_cast<float>(k) * step;
        sine[k] = std::sin(angle);
        cosine[k] = std::cos(angle);
    }
    sine[kRingPoints] = sine[0];
    cosine[kRingPoints] = cosine[0];
}

int Trail::Wrap(int r) const
{
    // The C++ remainder keeps the sign of r, so a step back from slot 0 needs correcting: with
    // capacity 100, -1 becomes 99.
    r %= capacity;
    return r < 0 ? r + capacity : r;
}

bool Trail::BuildRing(const float p[3])
{
    if (p[0] == last[0] && p[1] == last[1] && p[2] == last[2]) {
        // head stays where it is, so the ring dropped is the oldest one counted, and a vehicle
        // that keeps reporting one point draws its trail in from the far end.
        if (count > 0)
            --count;
        return false;
    }
    // A single point has no direction, so no ring is built; Add still gives it a slot, which
    // SegmentCount leaves out.
    if (count == 0) {
        for (int c = 0; c < 3; ++c)
            last[c] = p[c];
        return true;
    }
    if (count == 1) {
        for (int c = 0; c < 3; ++c)
            direction[c] = p[c] - last[c];
        // Turning the components round by one gives a first up that is not parallel to direction
        // unless all three are equal: (1, 0, 0) gives (0, 1, 0).
        up[0] = direction[2];
        up[1] = direction[0];
        up[2] = direction[1];
    } else {
        // The chord over the last two steps, from the point before last to p, softens bends.
        for (int c = 0; c < 3; ++c)
            direction[c] = p[c] - previous[c];
    }
    // up is carried over from the ring before and only squared to the new direction, so point j
    // keeps its place around the tube and the strips do not twist.
    vec3::Cross(direction, up, side);
    Unit(side);
    vec3::Cross(side, direction, up);
    Unit(up);
    float* ring = &positions[static_cast<size_t>(head) * kRingPoints * 3];
    int16_t* ringNormals = &normals[static_cast<size_t>(head) * kRingPoints * 3];
    for (int j = 0; j < kRingPoints; ++j) {
        for (int c = 0; c < 3; ++c) {
            float n = cosine[j] * side[c] + sine[j] * up[c];
            ring[3 * j + c] = p[c] + radius * n;
            ringNormals[3 * j + c] = PackUnit(n);
        }
    }
    // Shifted only now, because direction is taken from the old values.
    for (int c = 0; c < 3; ++c) {
        previous[c] = last[c];
        last[c] = p[c];
    }
    return true;
}

int Trail::Add(const float position[3])
{
    if (position == nullptr || !BuildRing(position))
        return 0;
    count = std::min(count + 1, capacity);
    // head is the next slot to fill; once count reaches capacity it is also the oldest ring, which
    // the next call overwrites.
    head = (head + 1) % capacity;
    return head == 0 ? 1 : 0;
}

void Trail::SetVisibleLength(int n)
{
    visible = n < 0 ? count : n;
}

int Trail::SegmentCount() const
{
    // n rings have n - 1 gaps, and one more is lost to the first point, whose ring was never
    // built: three points give one segment.
    return std::max(0, std::min(visible, count) - 2);
}

void Trail::SegmentRings(int i, int& newer, int& older) const
{
    newer = Wrap(head - i - 1);
    older = Wrap(newer - 1);
}

const float* Trail::RingPoint(int r, int j) const
{
    return &positions[(static_cast<size_t>(Wrap(r)) * kRingPoints + static_cast<size_t>(j % kRingPoints)) * 3];
}

const int16_t* Trail::RingNormal(int r, int j) const
{
    return &normals[(static_cast<size_t>(Wrap(r)) * kRingPoints + static_cast<size_t>(j % kRingPoints)) * 3];
}

const float* Trail::RingColour(int i) const
{
    return &colours[static_cast<size_t>(Wrap(i)) * 3];
}

// One quad strip per segment, closed by repeating point 0 of both rings,
// lit and flat; lines unsmoothed, for a wireframe's sake.
void Trail::Draw(const DrawContext& context)
{
    (void)context;
    glEnable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    glShadeModel(GL_FLAT);
    int segments = SegmentCount();
    for (int i = 0; i < segments; ++i) {
        int newer, older;
        SegmentRings(i, newer, older);
        glColor3fv(RingColour(i));
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= kRingPoints; ++j) {
            int k = j % kRingPoints;
            glNormal3sv(RingNormal(older, k));
            glVertex3fv(RingPoint(older, k));
            glNormal3sv(RingNormal(newer, k));
            glVertex3fv(RingPoint(newer, k));
        }
        glEnd();
    }
}
