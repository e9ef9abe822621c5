// The transforms that pose states multiply into the OpenGL matrix, read back
// from a context of the test's own (an off-screen pbuffer); skipped when
// there is no display.
#include <gtest/gtest.h>
#include <cmath>

#include "pose/PoseState.h"
#include "pose/TranslatableState.h"
#include "GlSuite.h"

namespace {

class PoseApplyGl : public GlSuite<8> {
protected:
    void SetUp() override {
        GlSuite::SetUp();
        if (IsSkipped()) return;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The point p mapped by the current model-view matrix.
    static void Map(const double p[3], double out[3]) {
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    }
};

void ExpectNear(const double got[3], double x, double y, double z, const char* what) {
    EXPECT_NEAR(got[0], x, 1e-4) << what;
    EXPECT_NEAR(got[1], y, 1e-4) << what;
    EXPECT_NEAR(got[2], z, 1e-4) << what;
}

TEST_F(PoseApplyGl, ObjectStateTranslatesScalesThenTurns) {
    ObjectPoseState state(nullptr, nullptr, OrientationAngleAxis);
    PoseInfo info;
    info.position[0] = 1;
    info.position[1] = 2;
    info.position[2] = 3;
    info.scale = 2;
    info.orientation.kind = OrientationAngleAxis;
    info.orientation.scalar = 90;
    info.orientation.vector[2] = 1;
    state.setPoseInfo(info, PoseEverything);
    state.Apply();
    const double unitX[3] = {1, 0, 0};
    double out[3];
    Map(unitX, out);  // turned to +y, doubled, then moved
    ExpectNear(out, 1, 4, 3, "kind 1");

    // Kind 2: -heading about z, so a heading of 90 turns +y (north) to +x (east).
    glLoadIdentity();
    ObjectPoseState euler(nullptr, nullptr);
    euler.SetPitchHeading(0, 90, PoseCurrentOrientation);
    euler.Apply();
    const double north[3] = {0, 1, 0};
    Map(north, out);
    ExpectNear(out, 1, 0, 0, "kind 2 heading");
}

TEST_F(PoseApplyGl, WindowStatePutsTheEyeAtItsPositionLookingNorth) {
    WindowPoseState view(nullptr, nullptr, nullptr);
    view.SetPosition(10, 20, 5, PoseCurrentPosition);
    view.Apply();
    const double e = WindowPoseState::HeightExaggeration();
    const double eye[3] = {10, 20, e * 5}, ahead[3] = {10, 21, e * 5}, above[3] = {10, 20, e * 5 + 1};
    double out[3];
    Map(eye, out);
    ExpectNear(out, 0, 0, 0, "eye");
    Map(ahead, out);
    ExpectNear(out, 0, 0, -1, "north is straight ahead");
    Map(above, out);
    ExpectNear(out, 0, 1, 0, "up is up");
}

TEST_F(PoseApplyGl, ExaggeratableStateStretchesHeights) {
    ExaggeratableState state(nullptr, nullptr);
    state.SetPosition(1, 1, 1, PoseCurrentPosition);
    state.SetScale(3, PoseCurrentScale);
    state.Apply();
    const double p[3] = {0, 0, 2};
    double out[3];
    Map(p, out);
    ExpectNear(out, 1, 1, 9, "factor applies to the moved height");
}

}  // namespace
