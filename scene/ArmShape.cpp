// The arm's parts in drawing order; see ArmShape.h.
#include "scene/ArmShape.h"

namespace {

const float kBody[3] = {0.6f, 0.6f, 0.7f};
const float kJoint[3] = {0.8f, 0.8f, 0.9f};

// A joint drum: turned by degrees about axis, moved back along x.
void JointDrum(ArmShape::Steps& s, double degrees, int axis, double back, double radius, double length) {
    s.Colour(kJoint[0], kJoint[1], kJoint[2]);
    s.Push();
    s.Turn(degrees, axis);
    s.Move(back, 0, 0);
    s.Drum(radius, length);
    s.Pop();
}

void BodyColour(ArmShape::Steps& s) { s.Colour(kBody[0], kBody[1], kBody[2]); }

}  // namespace

void ArmShape::Walk(const float joints[kJoints], Steps& s) {
    s.Turn(90, 2);
    s.Turn(90, 0);
    s.Push();
    // 1. The base.
    s.Move(0, -2, 0);
    s.Turn(joints[0], 1);
    JointDrum(s, 90, 2, 0, 0.09842, 0.2032);
    // 2. The shoulder and the upper arm.
    s.Move(0.1529, 0.2032, 0);
    JointDrum(s, 90, 1, -0.1, 0.07, 0.2);
    s.Turn(joints[1], 2);
    BodyColour(s);
    s.Bar(0.05, 0.08, 0.8753);
    // 3. The elbow and the brace.
    s.Move(0.8753, 0, 0);
    JointDrum(s, 90, 1, -0.1, 0.07, 0.2);
    s.Turn(joints[2], 2);
    BodyColour(s);
    s.Push();
    s.Turn(33, 2);
    s.Bar(0.05, 0.05, 0.21);
    s.Move(0.17, 0, 0);
    s.Turn(-45, 2);
    s.Move(0, 0.01, 0);
    s.Bar(0.05, 0.05, 0.45);
    s.Pop();
    // 4. The wrist bend and the hand.
    s.Move(0.5662, 0, 0);
    JointDrum(s, 90, 1, -0.07, 0.06, 0.14);
    s.Turn(joints[3], 2);
    BodyColour(s);
    s.Bar(0.05, 0.05, 0.12065);
    // 5. The wrist turn.
    s.Move(0.12065, 0, 0);
    JointDrum(s, 90, 2, -0.07, 0.06, 0.14);
    // 6. The wrist.
    s.Colour(1.0f, 0.4f, 0.2f);
    s.Move(0, 0.03, 0);
    s.Turn(joints[4], 1);
    s.Drum(0.035, 0.17958);
    // 7. The gripper's two jaws, apart by the opening.
    s.Move(0.17958, 0, 0);
    s.Turn(joints[5], 0);
    s.Colour(1, 1, 0);
    s.Move(0, 0, 0.004 * joints[6]);
    s.Bar(0.01, 0.01, 0.1);
    s.Move(0, 0, -0.008 * joints[6]);
    s.Bar(0.01, 0.01, 0.1);
    s.Pop();
}
