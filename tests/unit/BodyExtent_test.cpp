// The box a view frames on for the objects that draw a body of their own
// (the manipulator arm, the sample arrow): read back from what they draw,
// through OpenGL's feedback mode, and compared with the extent they answer,
// in the scene's frame with the pose applied, for several poses and joint
// settings.  It must hold every drawn vertex and be no larger than needed.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "GlSuite.h"
#include "ScriptedJoystickDevice.h"
#include "core/DrawContext.h"
#include "pose/PosableStateBase.h"
#include "scene/Extent.h"
#include "scene/SampleObject.h"
#include "scene/arm.h"

namespace {

constexpr int kSide = 256;

// The box of the vertices object draws with its pose applied, in scene
// coordinates, drawn into the cube from -reach to reach on each axis;
// empty when nothing was drawn.
Extent DrawnBox(Object& object, double reach) {
    std::vector<GLfloat> feedback(1 << 20);
    glViewport(0, 0, kSide, kSide);
    glFeedbackBuffer(GLsizei(feedback.size()), GL_3D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-reach, reach, -reach, reach, -reach, reach);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    object.GetPosableState()->Apply();
    DrawContext context;
    object.DrawInteractive(0.0f, context);
    glPopMatrix();
    const GLint size = glRenderMode(GL_RENDER);
    EXPECT_GE(size, 0) << "the feedback buffer overflowed";
    // Window coordinates back to the volume's: x and y over the viewport,
    // z over the depth range [0, 1] (glOrtho's z runs the other way).
    Extent box;
    auto vertex = [&](GLint at) {
        const double x = feedback[size_t(at)] / kSide * 2 * reach - reach;
        const double y = feedback[size_t(at + 1)] / kSide * 2 * reach - reach;
        const double z = reach - feedback[size_t(at + 2)] * 2 * reach;
        box.Add(x, y, z);
    };
    for (GLint i = 0; i < size;) {
        const int token = int(feedback[size_t(i)]);
        int vertices = 0;
        if (token == GL_POLYGON_TOKEN) {
            vertices = int(feedback[size_t(i + 1)]);
            i += 2;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            vertices = 2;
            i += 1;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            vertices = 1;
            i += 1;
        } else {
            i += 2;  // a pass-through token and its value
            continue;
        }
        for (int v = 0; v < vertices; ++v, i += 3) vertex(i);
    }
    return box;
}

using BodyExtentTest = GlSuite<kSide>;

struct Pose {
    float pitch, heading, scale;
    float at[3];
};

// Every drawn vertex lies in the extent, and each face of the extent lies
// within slack of the drawn box (the drums are drawn as 12-sided prisms,
// inside their round outline); a turned pose takes the box of the turned
// body box, so it is only checked to hold the body.
void ExpectFramesItsBody(Object& object, const Pose& pose, double reach, double slack) {
    PosableStateBase* state = object.GetPosableState();
    ASSERT_NE(state, nullptr);
    state->SetPosition(pose.at[0], pose.at[1], pose.at[2], PoseCurrentPosition);
    state->SetPitchHeading(pose.pitch, pose.heading, PoseCurrentOrientation);
    state->SetScale(pose.scale, PoseCurrentScale);
    const Extent drawn = DrawnBox(object, reach);
    ASSERT_FALSE(drawn.empty);
    double bounds[6];
    ASSERT_TRUE(object.GetWorldExtent(bounds));
    Extent framed;
    framed.AddBounds(bounds);
    const bool turned = pose.pitch != 0 || pose.heading != 0;
    const double tolerance = 1e-3 * pose.scale;
    for (int a = 0; a < 3; ++a) {
        EXPECT_LE(framed.lo[a], drawn.lo[a] + tolerance) << "axis " << a;
        EXPECT_GE(framed.hi[a], drawn.hi[a] - tolerance) << "axis " << a;
        if (turned) continue;
        EXPECT_GE(framed.lo[a], drawn.lo[a] - slack * pose.scale) << "axis " << a;
        EXPECT_LE(framed.hi[a], drawn.hi[a] + slack * pose.scale) << "axis " << a;
    }
}

TEST_F(BodyExtentTest, TheArmFramesOnWhatItDraws) {
    // The arm's pose only moves it.
    const Pose poses[] = {{0, 0, 1, {0, 0, 0}}, {0, 0, 1, {3, -2, 1.5f}}};
    // Joint settings reached through the joystick: axis values held for a
    // number of ticks, with the buttons that choose the joint of axis 1.
    struct Setting {
        const char* what;
        int axis[4];
        int buttons[4];
        int ticks;
    } settings[] = {
        {"as made", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {"base turned to its limit", {32767, 0, 0, 0}, {0, 0, 0, 0}, 60},
        {"shoulder lowered", {0, -32767, 0, 0}, {0, 0, 0, 0}, 40},
        {"elbow bent", {0, 32767, 0, 0}, {0, 0, 0, 1}, 30},
        {"wrist bent and turned, gripper closed", {0, 32767, -32768, 32767}, {1, 0, 1, 0}, 30},
    };
    for (const Setting& s : settings) {
        ScriptedJoystick pad;
        arm a(pad.joystick);
        for (int i = 0; i < 4; ++i) pad.device->buttonValues[i] = s.buttons[i];
        pad.Tick();
        for (int i = 0; i < 4; ++i) pad.device->axisValues[i] = s.axis[i];
        pad.Tick(s.ticks);
        for (const Pose& p : poses) {
            SCOPED_TRACE(testing::Message() << s.what << ", at " << p.at[0]);
            ExpectFramesItsBody(a, p, 8, 0.01);
        }
    }
}

TEST_F(BodyExtentTest, TheSampleArrowFramesOnWhatItDraws) {
    const Pose poses[] = {
        {0, 0, 1, {0, 0, 0}},
        {0, 0, 3, {50, 60, -7}},
        {0, 90, 1, {0, 0, 0}},
        {-20, 135, 2, {10, 10, 10}},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(testing::Message() << "scale " << p.scale << " heading " << p.heading);
        SampleObject sample;
        ExpectFramesItsBody(sample, p, 100, 1e-2);
    }
}

}  // namespace
