// The box of an arm's parts; see ArmBounds.h.
#include "scene/ArmBounds.h"

#include <algorithm>
#include <cmath>

#include "pose/Matrix4.h"

ArmBounds::ArmBounds() : frame{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

void ArmBounds::Push() { saved.push_back(frame); }

void ArmBounds::Pop() {
    // An unbalanced walk keeps the frame it has rather than reading past the stack.
    if (saved.empty()) return;
    frame = saved.back();
    saved.pop_back();
}

void ArmBounds::Turn(double degrees, int axis) { Matrix4::Rotate(frame.data(), degrees, axis); }

void ArmBounds::Move(double x, double y, double z) {
    for (int r = 0; r < 3; ++r) frame[12 + r] += frame[r] * x + frame[4 + r] * y + frame[8 + r] * z;
}

void ArmBounds::Drum(double radius, double length) {
    // The round ends span radius times the sine of each axis's angle to the
    // drum's own x (the frame only turns and moves: its columns are unit).
    double lo[3], hi[3];
    for (int r = 0; r < 3; ++r) {
        const double along = frame[r];
        const double across = radius * std::sqrt(std::max(0.0, 1.0 - along * along));
        const double ends[2] = {frame[12 + r], frame[12 + r] + length * along};
        lo[r] = std::min(ends[0], ends[1]) - across;
        hi[r] = std::max(ends[0], ends[1]) + across;
    }
    box.Add(lo[0], lo[1], lo[2]);
    box.Add(hi[0], hi[1], hi[2]);
}

void ArmBounds::Bar(double a, double b, double c) {
    const double lo[3] = {0, -b, -a}, hi[3] = {c, b, a};
    AddBox(lo, hi);
}

void ArmBounds::AddBox(const double lo[3], const double hi[3]) {
    for (int i = 0; i < 8; ++i) {
        const double c[3] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
        double p[3];
        for (int r = 0; r < 3; ++r)
            p[r] = frame[r] * c[0] + frame[4 + r] * c[1] + frame[8 + r] * c[2] + frame[12 + r];
        box.Add(p[0], p[1], p[2]);
    }
}
