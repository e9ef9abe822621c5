// Framing a view: the pose that shows a box whole from the south and above,
// checked on the arithmetic's own projection and, with a GL context, on the
// real view manager's; and the extents objects answer for it.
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
#include "scene/PoseState.h"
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

TEST(Extent, GrowsPointByPointAndSkipsWhatIsNotFinite) {
    Extent box;
    double out[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(box.ToBounds(out));
    EXPECT_EQ(out[0], 1.0) << "untouched while empty";
    box.Add(1, 2, 3);
    box.Add(-4, 5, std::nan(""));
    box.Add(-1, 7, -2);
    ASSERT_TRUE(box.ToBounds(out));
    const double expected[6] = {7, 2, 1, -1, 3, -2};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]) << i;
}

// Objects whose bounds are not their drawn box answer the drawn box.
TEST(Extent, ObjectsAnswerTheBoxTheyDraw) {
    ScratchDir dir;
    CoordinateGrid grid;
    ASSERT_EQ(ReadObjectFile(grid, dir.Write("g.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 300 200 50\n"
                                                      "LOCAL_ORIGIN 1000 2000 -50\n")),
              0);
    double b[6];
    ASSERT_TRUE(grid.GetExtent(b));
    const double gridBox[6] = {200, 0, 300, 0, 50, 0};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b[i], gridBox[i]) << "grid " << i;

    // Two columns whose tops stand at 10 and 20, 4 and 2 samples of 5 below.
    Curtain curtain;
    ASSERT_EQ(ReadObjectFile(curtain, dir.Write("c.ctn", "BEGIN CURTAIN 1.0\nRGB\nNCOLS 2\nZ_STEP 5\n"
                                                         "LOCAL_ORIGIN 500000 7000000 -100\n"
                                                         "100 200 10 4 FF0000FF0000FF0000FF0000\n"
                                                         "300 250 20 2 00FF0000FF00\n")),
              0);
    ASSERT_TRUE(curtain.GetExtent(b));
    const double curtainBox[6] = {250, 200, 300, 100, 20, -10};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b[i], curtainBox[i]) << "curtain " << i;

    // A board 100 wide and 60 high turned by 90 degrees: its frame's y axis
    // (150 away) points west.
    TextureCollection photos;
    ASSERT_EQ(ReadObjectFile(photos, dir.Write("p.img", "BEGIN IMAGEFILE 1.1\nBILLBOARD\nLOCAL_ORIGIN 0 0 0\n"
                                                        "1000 2000 30 90 60 100 none.ppm\n")),
              0);
    ASSERT_TRUE(photos.GetExtent(b));
    ASSERT_NE(photos.Textures()->At(0), nullptr);
    const float* at = photos.Textures()->At(0)->Position();  // in the collection's frame
    const double photoBox[6] = {at[1] + 50, at[1] - 50, at[0], at[0] - 150, at[2] + 30, at[2] - 30};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], photoBox[i], 1e-3) << "photos " << i;
}
