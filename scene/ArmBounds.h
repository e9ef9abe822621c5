// ArmBounds: the steps of an arm's walk (ArmShape) gathered into the box
// that holds every part, in the frame the walk starts in.
#ifndef KV_SCENE_ARMBOUNDS_H
#define KV_SCENE_ARMBOUNDS_H

#include <array>
#include <vector>

#include "scene/ArmShape.h"
#include "scene/Extent.h"

class ArmBounds : public ArmShape::Steps {
public:
    ArmBounds();

    void Push() override;
    void Pop() override;
    void Turn(double degrees, int axis) override;
    void Move(double x, double y, double z) override;
    void Colour(float, float, float) override {}
    // The box of the round cylinder as it lies.
    void Drum(double radius, double length) override;
    void Bar(double a, double b, double c) override;

    // The box of the parts placed so far (empty before any).
    const Extent& Box() const { return box; }

private:
    // Grows the box by the corners of lo .. hi in the current frame.
    void AddBox(const double lo[3], const double hi[3]);

    using Frame = std::array<double, 16>;  // column-major, as OpenGL keeps it
    Frame frame;
    std::vector<Frame> saved;
    Extent box;
};

#endif
