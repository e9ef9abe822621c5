// ArmShape: the parts of the manipulator arm at a set of joint angles, in
// the arm's own frame and in drawing order.  The one walk serves the
// drawing and the box a view frames on, so the two cannot drift apart.
#ifndef KV_SCENE_ARMSHAPE_H
#define KV_SCENE_ARMSHAPE_H

class ArmShape {
public:
    static constexpr int kJoints = 7;

    // What a walk tells, step by step, in the manner of OpenGL's matrix
    // stack: the frame moves and turns, and parts are placed in it.
    class Steps {
    public:
        virtual ~Steps() = default;
        // Saves the frame; Pop returns to the one saved last.
        virtual void Push() = 0;
        virtual void Pop() = 0;
        // The frame turns by degrees about its axis (0 x, 1 y, 2 z).
        virtual void Turn(double degrees, int axis) = 0;
        // The frame moves by (x, y, z) of its own.
        virtual void Move(double x, double y, double z) = 0;
        // The colour of the parts that follow.
        virtual void Colour(float r, float g, float b) = 0;
        // A cylinder of radius round x, from x = 0 to length.
        virtual void Drum(double radius, double length) = 0;
        // A box with x from 0 to c, y from -b to b, z from -a to a.
        virtual void Bar(double a, double b, double c) = 0;
    };

    // Walks the parts at joints (kJoints angles in degrees: base turn,
    // shoulder, elbow, wrist bend, wrist turn, wrist roll, gripper opening)
    // into steps.  The frame is left turned upright, as the first steps
    // turn it outside any Push: the caller's own stack restores it.
    static void Walk(const float joints[kJoints], Steps& steps);
};

#endif
