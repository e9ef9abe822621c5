// Framing a view: the pose that shows a box whole from the south and above,
// checked on the arithmetic's own projection and, with a GL context, on the
// real view manager's.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "FakeViewHost.h"
#include "GlTestContext.h"
#include "ObjectFileReading.h"
#include "geodata/CoordinateGrid.h"
#include "geodata/Curtain.h"
#include "scene/Extent.h"
#include "pose/PoseState.h"
#include "scene/TextureCollection.h"
#include "shell/FramedView.h"
#include "shell/ViewManager.h"

namespace {

struct BoxCase {
    const char* name;
    double lo[3], hi[3];
    int width, height;
    double exaggeration;
};

// A wide terrain, a tall thin column, a flat picture, a point, a terrain
// under exaggeration, a portrait window and a box far from the origin.
const BoxCase kBoxes[] = {
    {"terrain", {0, 0, 300}, {6000, 4000, 1800}, 800, 618, 1.0},
    {"column", {-10, -10, -5000}, {10, 10, 0}, 800, 600, 1.0},
    {"flat", {0, 0, 0}, {500, 300, 0}, 800, 600, 1.0},
    {"point", {7, 8, 9}, {7, 8, 9}, 800, 600, 1.0},
    {"exaggerated", {0, 0, 0}, {36000, 30000, 4500}, 800, 600, 3.0},
    {"portrait", {0, 0, 0}, {1000, 1000, 100}, 400, 900, 1.0},
    {"far away", {5e5, 7e6, -4500}, {5.36e5, 7.03e6, 0}, 1024, 768, 2.0},
};

double Bounds(const BoxCase& c, double out[6]) {
    const double b[6] = {c.hi[1], c.lo[1], c.hi[0], c.lo[0], c.hi[2], c.lo[2]};
    std::copy(b, b + 6, out);
    return 0;
}

FramedView::Camera CameraOf(const BoxCase& c) {
    FramedView::Camera camera;
    camera.width = c.width;
    camera.height = c.height;
    camera.exaggeration = c.exaggeration;
    return camera;
}

// The corners' screen box: x low, x high, y low, y high; and the nearest
// corner's distance from the eye.
void ScreenBox(const BoxCase& c, const FramedPose& pose, double box[4], double* nearest = nullptr) {
    box[0] = box[2] = 1e9;
    box[1] = box[3] = -1e9;
    double closest = 1e12;
    for (int i = 0; i < 8; ++i) {
        const double p[3] = {(i & 1) ? c.hi[0] : c.lo[0], (i & 2) ? c.hi[1] : c.lo[1], (i & 4) ? c.hi[2] : c.lo[2]};
        double s[2], distance = 0;
        ASSERT_TRUE(FramedView::ScreenPoint(p, pose, CameraOf(c), s, &distance)) << c.name << " corner " << i;
        box[0] = std::min(box[0], s[0]);
        box[1] = std::max(box[1], s[0]);
        box[2] = std::min(box[2], s[1]);
        box[3] = std::max(box[3], s[1]);
        closest = std::min(closest, distance);
    }
    if (nearest) *nearest = closest;
}

// As large as it may be: it fills the window in one direction, or its
// nearest corner stands at the nearest the screen plane allows.
void ExpectTight(const BoxCase& c, const double box[4], double nearest) {
    const bool fills = std::max(box[1] - box[0], box[3] - box[2]) > 2 * FramedView::kFill - 0.01;
    const bool held = std::fabs(nearest - FramedView::kNearest * ViewManager::DefaultEyeDistance) < 1.0;
    EXPECT_TRUE(fills || held) << c.name << ": " << box[1] - box[0] << " x " << box[3] - box[2] << ", nearest "
                               << nearest;
}

}  // namespace

TEST(FramedView, TheWholeBoxFillsTheWindowCentredFromTheSouth) {
    for (const BoxCase& c : kBoxes) {
        double bounds[6];
        Bounds(c, bounds);
        const FramedPose pose = FramedView::Frame(bounds, CameraOf(c));
        EXPECT_DOUBLE_EQ(pose.pitch, FramedView::kPitch) << c.name;
        EXPECT_DOUBLE_EQ(pose.heading, 0.0) << c.name;
        EXPECT_TRUE(pose.scale > 0 && std::isfinite(pose.scale)) << c.name;
        if (std::string(c.name) == "point") continue;  // a cube round it: sizes below
        double box[4], nearest = 0;
        ScreenBox(c, pose, box, &nearest);
        const double fill = FramedView::kFill + 1e-6;
        EXPECT_GE(box[0], -fill) << c.name;
        EXPECT_LE(box[1], fill) << c.name;
        EXPECT_GE(box[2], -fill) << c.name;
        EXPECT_LE(box[3], fill) << c.name;
        // As large as it may be, centred in both directions.
        ExpectTight(c, box, nearest);
        EXPECT_NEAR(box[0] + box[1], 0.0, 0.01) << c.name;
        EXPECT_NEAR(box[2] + box[3], 0.0, 0.01) << c.name;
        // North is up and east is right: the middle of the north edge of the
        // base stands above the middle of its south edge, the east edge's
        // middle right of the west edge's.
        const double mx = 0.5 * (c.lo[0] + c.hi[0]), my = 0.5 * (c.lo[1] + c.hi[1]);
        const double north[3] = {mx, c.hi[1], c.lo[2]}, south[3] = {mx, c.lo[1], c.lo[2]};
        const double east[3] = {c.hi[0], my, c.lo[2]}, west[3] = {c.lo[0], my, c.lo[2]};
        double n[2], s[2], e[2], w[2];
        ASSERT_TRUE(FramedView::ScreenPoint(north, pose, CameraOf(c), n));
        ASSERT_TRUE(FramedView::ScreenPoint(south, pose, CameraOf(c), s));
        ASSERT_TRUE(FramedView::ScreenPoint(east, pose, CameraOf(c), e));
        ASSERT_TRUE(FramedView::ScreenPoint(west, pose, CameraOf(c), w));
        if (c.hi[1] > c.lo[1]) {
            EXPECT_GT(n[1], s[1]) << c.name;
        }
        if (c.hi[0] > c.lo[0]) {
            EXPECT_GT(e[0], w[0]) << c.name;
        }
    }
}

TEST(FramedView, APointIsFramedAsASmallCubeRoundIt) {
    const double bounds[6] = {8, 8, 7, 7, 9, 9};
    FramedView::Camera camera;
    const FramedPose pose = FramedView::Frame(bounds, camera);
    const double lo[3] = {-43, -42, -41}, hi[3] = {57, 58, 59};
    BoxCase cube = {"cube", {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, 800, 600, 1.0};
    double box[4], nearest = 0;
    ScreenBox(cube, pose, box, &nearest);
    ExpectTight(cube, box, nearest);
    EXPECT_LE(box[1], FramedView::kFill + 1e-6);
    EXPECT_NEAR(box[0] + box[1], 0.0, 0.01);
}

TEST(FramedView, TheRealCameraSeesWhatTheArithmeticSays) {
    GlTestContext gl(64);
    if (!gl.Ok()) GTEST_SKIP() << "no display for an OpenGL context";
    for (const BoxCase& c : kBoxes) {
        int width = c.width, height = c.height, stereo = -1, sbs = -1;
        glViewport(0, 0, width, height);
        FakeViewHost host;
        ViewManager vm(&width, &height, &host, &stereo, &sbs);
        host.vm = &vm;
        const float saved = ViewManager::GetHeightExaggeration();
        testing::internal::CaptureStdout();
        ViewManager::SetHeightExaggeration(static_cast<float>(c.exaggeration));
        testing::internal::GetCapturedStdout();
        double bounds[6];
        Bounds(c, bounds);
        const FramedPose pose = FramedView::Frame(bounds, CameraOf(c));
        WindowPoseState* view = vm.GetViewState();
        view->SetPosition(float(pose.position[0]), float(pose.position[1]), float(pose.position[2]),
                          PoseCurrentPosition);
        view->SetPitchHeading(float(pose.pitch), float(pose.heading), PoseCurrentOrientation);
        view->SetScale(float(pose.scale), PoseCurrentScale);
        for (int i = 0; i < 8; ++i) {
            const double p[3] = {(i & 1) ? c.hi[0] : c.lo[0], (i & 2) ? c.hi[1] : c.lo[1],
                                 (i & 4) ? c.hi[2] : c.lo[2]};
            double expected[2], window[3];
            ASSERT_TRUE(FramedView::ScreenPoint(p, pose, CameraOf(c), expected));
            ASSERT_TRUE(vm.Project(p, window)) << c.name;
            // Window pixels (y down) to -1 .. 1 (y up).
            EXPECT_NEAR(2.0 * window[0] / width - 1.0, expected[0], 2e-3) << c.name << " corner " << i;
            EXPECT_NEAR(1.0 - 2.0 * window[1] / height, expected[1], 2e-3) << c.name << " corner " << i;
            EXPECT_GT(window[2], 0.0) << c.name << ": in front of the near plane";
        }
        testing::internal::CaptureStdout();
        ViewManager::SetHeightExaggeration(saved);
        testing::internal::GetCapturedStdout();
    }
}
