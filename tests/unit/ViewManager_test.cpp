// The view manager's arithmetic (frustum, eye viewports) and its couplings:
// view-change notices to the window, the lock to an object, sub-windows
// that follow their parent (everything that needs no display).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FakeViewHost.h"
#include "GlTestContext.h"
#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "scene/Object.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "scene/SampleObject.h"
#include "TestInterp.h"
#include "shell/ViewManager.h"

// The shorter side of the drawn area keeps 550 units either way and the other grows with the
// aspect: 800 x 600 gives 550 * 4 / 3 = 733.33 across. The near plane lies at the 1600 given, the
// far plane 60000 beyond it, and the view is moved back by 1600 + 500 = 2100.
TEST(ViewManager, FrustumOfTheScreenModel) {
    ViewManager::MoveWithWindow still;
    FrustumSpec mono = ViewManager::ComputeFrustum(0, 0, 1600, 800, 600, false, 550, 60000, 500, still);
    EXPECT_NEAR(mono.left, -733.333333, 1e-5);
    EXPECT_NEAR(mono.right, 733.333333, 1e-5);
    EXPECT_DOUBLE_EQ(mono.bottom, -550);
    EXPECT_DOUBLE_EQ(mono.top, 550);
    EXPECT_DOUBLE_EQ(mono.nearPlane, 1600);
    EXPECT_DOUBLE_EQ(mono.farPlane, 61600);
    EXPECT_DOUBLE_EQ(mono.translate[2], -2100);

    // Side by side: each eye draws 400 x 600 with aspect 2/3.
    FrustumSpec left = ViewManager::ComputeFrustum(-60, 0, 1600, 800, 600, true, 550, 60000, 500, still);
    // At 2/3 the width is the shorter side, so the height grows to 550 * 3 / 2 = 825. An eye 60 to
    // the left moves both side planes and the translation by +60, while top and bottom stay
    // centred.
    EXPECT_DOUBLE_EQ(left.left, -550 + 60);
    EXPECT_DOUBLE_EQ(left.right, 550 + 60);
    EXPECT_DOUBLE_EQ(left.bottom, -825);
    EXPECT_DOUBLE_EQ(left.top, 825);
    EXPECT_DOUBLE_EQ(left.translate[0], 60);

    // A tall window keeps 1,100 units across its width.
    FrustumSpec tall = ViewManager::ComputeFrustum(0, 10, 1600, 300, 600, false, 550, 60000, 500, still);
    EXPECT_DOUBLE_EQ(tall.right, 550);
    // The aspect of 300 x 600 is 1/2, so the half height is 1100, and the eye's y of 10 is added
    // to both planes.
    EXPECT_DOUBLE_EQ(tall.top, 1100 + 10);
    EXPECT_DOUBLE_EQ(tall.bottom, 10 - 1100);
    EXPECT_DOUBLE_EQ(tall.translate[1], 10) << "y enters with the opposite sign of x";
}

// Only a window that says its perspective follows its place on the screen
// gets the off-centre volume: a 400 x 300 window at the top-left corner of
// the 800 x 600 main window looks up and to the left.
TEST(ViewManager, PerspectiveFollowsTheWindowWhereTheWindowSaysSo) {
    GlTestContext gl(16);
    if (!gl.Ok()) GTEST_SKIP() << "no display for an OpenGL context";
    FakeViewHost host;
    int width = 400, height = 300, stereo = -1, sbs = -1;
    ViewManager vm(&width, &height, &host, &stereo, &sbs);
    host.vm = &vm;
    const double scale = vm.GetPerspectiveState()->GetScale(PoseCurrentScale);
    ViewManager::MoveWithWindow moved;
    moved.enabled = true;
    // The offset from the centre of the main window to the centre of this one, with y counted
    // downwards: 200 - 400 = -200 and 150 - 300 = -150.
    moved.dx = 0 + 400 / 2 - 800 / 2;
    moved.dy = 0 + 300 / 2 - 600 / 2;
    moved.mainWidth = 800;
    moved.mainHeight = 600;
    for (bool follows : {false, true}) {
        host.followsWindow = follows;
        const FrustumSpec f = ViewManager::ComputeFrustum(0, 0, 1600, width, height, false, 550, 60000, 500,
                                                          follows ? moved : ViewManager::MoveWithWindow());
        vm.SetupProjection(GL_BACK, true);
        // OpenGL stores the matrix column by column, so m[8] and m[9] are the x and y entries of
        // the third column, which are 0 for a centred volume.
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        // The volume's off-centre terms, scaled by the perspective scale (as
        // OpenGL keeps it, in single precision).
        EXPECT_NEAR(m[8], scale * (f.right + f.left) / (f.right - f.left), 1e-6) << follows;
        EXPECT_NEAR(m[9], scale * (f.top + f.bottom) / (f.top - f.bottom), 1e-6) << follows;
        if (follows) {
            // Checks the direction apart from the formula, which would also hold if both sides
            // ignored the offset: a window left of the centre gives a negative m[8], one above it
            // a positive m[9].
            EXPECT_LT(m[8], -1e-3);
            EXPECT_GT(m[9], 1e-3);
        }
    }
}

// Side by side, the two eyes share the 800 columns as halves of 400 starting at 0 and 400;
// otherwise an eye buffer gets the full window. The plain back buffer has no eye offset, and
// EyeViewport returns false for it.
TEST(ViewManager, EyeViewports) {
    struct Case {
        DrawBuffer buffer;
        bool sideBySide;
        bool sets;
        int vp[4];
        double eyeX;
        DrawBuffer eye;
    } cases[] = {
        {GL_BACK_LEFT, true, true, {0, 0, 400, 600}, -60, GL_FRONT_LEFT},
        {GL_BACK_RIGHT, true, true, {400, 0, 400, 600}, 60, GL_FRONT_RIGHT},
        {GL_FRONT_LEFT, false, true, {0, 0, 800, 600}, -60, GL_FRONT_LEFT},
        {GL_FRONT_RIGHT, false, true, {0, 0, 800, 600}, 60, GL_FRONT_RIGHT},
        {GL_BACK, false, false, {0, 0, 800, 600}, 0, GL_FRONT},
    };
    for (const Case& c : cases) {
        int vp[4];
        // No row expects 99 or 0, so the checks below prove that both outputs are written even
        // when the call returns false.
        double eyeX = 99;
        DrawBuffer eye = 0;
        EXPECT_EQ(ViewManager::EyeViewport(c.buffer, 800, 600, c.sideBySide, 60, vp, eyeX, eye), c.sets);
        if (c.sets) {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(vp[i], c.vp[i]) << c.buffer;
        }
        EXPECT_DOUBLE_EQ(eyeX, c.eyeX);
        EXPECT_EQ(eye, c.eye);
    }
    // An odd width rounds the half toward zero.
    int vp[4];
    double eyeX;
    DrawBuffer eye;
    ViewManager::EyeViewport(GL_BACK_RIGHT, 801, 600, true, 60, vp, eyeX, eye);
    // 801 / 2 gives 400 for the start as well as the width, so the right eye covers columns 400 to
    // 799.
    EXPECT_EQ(vp[0], 400);
    EXPECT_EQ(vp[2], 400);
}

namespace {

// A window as the view manager sees it, with a mediator that records notices.
class TestHost : public FakeViewHost {
public:
    struct Recorder : Interactor {
        std::vector<InteractionEvent> seen;
        int HandleEvent(uint32_t code, InteractionEvent* e) override {
            if (code & EV_APPLICATION) seen.push_back(*e);
            return 0;
        }
    };
    TestHost() { mediator.Add(&recorder, -1); }
    // Runs while the recorder and the inherited mediator both still exist, so the mediator is not
    // left with a recorder that has been destroyed.
    ~TestHost() override { mediator.Remove(&recorder, -1); }

    Recorder recorder;
};

class PlainObject : public Object {
public:
    PlainObject() : Object(true, 0) {}
    const ObjectTypeRecord* GetTypeRecord() override { return nullptr; }
    void DrawInteractive(float, const DrawContext&) override {}
    bool DrawProgressive(int, const DrawContext&) override { return true; }
};

}  // namespace

TEST(ViewManager, ViewChangesAreAnnouncedToTheWindow) {
    TestHost host;
    int width = 800, height = 600, stereo = -1, sbs = -1;
    ViewManager vm(&width, &height, &host, &stereo, &sbs);
    host.vm = &vm;
    host.recorder.seen.clear();
    vm.GetViewState()->SetPosition(1, 2, 3, PoseCurrentPosition);
    ASSERT_EQ(host.recorder.seen.size(), 1u);
    EXPECT_EQ(host.recorder.seen[0].code, EventCode::ViewChanged());
    EXPECT_EQ(host.recorder.seen[0].datum1, reinterpret_cast<intptr_t>(&vm));
    EXPECT_EQ(host.recorder.seen[0].datum2, static_cast<intptr_t>(0x803f00));
    EXPECT_DOUBLE_EQ(vm.GetViewPosition()[2], 3.0);
    // The position was read just before this move, so a cache that is filled once and not
    // refreshed would still answer 3.
    vm.GetViewState()->SetPosition(1, 2, 4, PoseCurrentPosition);
    EXPECT_DOUBLE_EQ(vm.GetViewPosition()[2], 4.0) << "the cached position follows";

    host.recorder.seen.clear();
    vm.GetViewState()->setContinuousChange(true);
    vm.GetViewState()->setContinuousChange(false);
    ASSERT_EQ(host.recorder.seen.size(), 1u);
    EXPECT_EQ(host.recorder.seen[0].code, EventCode::ViewChangeEnded());
    EXPECT_EQ(host.recorder.seen[0].datum1, reinterpret_cast<intptr_t>(&vm));

    EXPECT_STREQ(vm.GetPerspectiveState()->GetAddress()->GetName(), "perspective");
    EXPECT_STREQ(vm.GetObjectLock()->GetAddress()->GetName(), "lockToObject");
    EXPECT_EQ(vm.GetParentLock(), nullptr) << "only sub-windows have one";

    // The far plane moves only to a positive distance.
    struct Case {
        double value, expected;
    } cases[] = {{5000.0, 5000.0}, {0.0, 5000.0}, {-100.0, 5000.0}, {std::nan(""), 5000.0}};
    // The rows share one manager: the first sets 5000, and the refused values after it must leave
    // that in place. NaN, which compares as neither positive nor negative, is refused as well.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        vm.SetFarDistance(c.value);
        testing::internal::GetCapturedStderr();
        EXPECT_DOUBLE_EQ(vm.GetFarDistance(), c.expected) << c.value;
    }
}

TEST(ViewManager, LockToObjectCouplesWhatTheObjectHas) {
    TestHost host;
    int width = 800, height = 600, stereo = -1, sbs = -1;
    ViewManager vm(&width, &height, &host, &stereo, &sbs);
    host.vm = &vm;
    PlainObject plain;      // positions only
    SampleObject oriented;  // with an orientation
    vm.LockToObject(&plain, -1);
    EXPECT_TRUE(vm.IsLockedToObject());
    // For an object without orientation the flags must match exactly; the check for oriented asks
    // for the same bits plus 0x8080000 and allows others.
    EXPECT_EQ(vm.GetObjectLock()->Flags(), 0x2002a2au);
    EXPECT_EQ(vm.GetObjectLock()->Second(), vm.GetViewState());
    vm.LockToObject(&oriented, -1);
    EXPECT_EQ(vm.GetObjectLock()->First(), oriented.GetPosableState());
    EXPECT_EQ(vm.GetObjectLock()->Flags() & 0xa082a2au, 0xa082a2au);
    vm.Unlock();
    EXPECT_FALSE(vm.IsLockedToObject());
    // Unlock clears the bits in this mask. The low byte is left out of it, and the view stays the
    // lock's second partner even with no object coupled.
    EXPECT_EQ(vm.GetObjectLock()->Flags() & 0xa2a2a00u, 0u);
    EXPECT_EQ(vm.GetObjectLock()->Second(), vm.GetViewState());
}

TEST(ViewManager, SubWindowViewsCoupleToTheirParent) {
    TestHost parentHost, childHost;
    int width = 800, height = 600, stereo = -1, sbs = -1;
    ViewManager parent(&width, &height, &parentHost, &stereo, &sbs);
    parentHost.vm = &parent;
    // The parent has to be known before the child manager is built, because the parent lock is
    // already there once the constructor returns.
    childHost.parent = &parentHost;
    ViewManager child(&width, &height, &childHost, &stereo, &sbs);
    childHost.vm = &child;
    ASSERT_NE(child.GetParentLock(), nullptr);
    EXPECT_EQ(child.GetParentLock()->Second(), parent.GetViewState());
    EXPECT_EQ(child.ParentLockFlags() & 0x3000000u, 0x3000000u);
    child.ParentLockAdd(0x1500);  // absolute x, y, z
    parent.GetViewState()->SetPosition(5, 6, 7, PoseCurrentPosition);
    EXPECT_FLOAT_EQ(child.GetViewState()->GetPosition(PoseCurrentPosition)[0], 5.0f);
    child.ParentLockRemove(0x1500);
    // With the bits taken away the parent's x of 8 no longer arrives, so the child keeps the 5
    // from the coupled move.
    parent.GetViewState()->SetPosition(8, 6, 7, PoseCurrentPosition);
    EXPECT_FLOAT_EQ(child.GetViewState()->GetPosition(PoseCurrentPosition)[0], 5.0f);
    // A forced copy from the parent, then the child's own copy back.
    child.CopyComponent(0x100);
    EXPECT_FLOAT_EQ(child.GetViewState()->GetPosition(PoseCurrentPosition)[0], 8.0f);
    // x is no longer coupled, so this 1 stays with the child until the copy below. Adding
    // 0x2000000 to the component turns the direction round, from child to parent.
    child.GetViewState()->SetPosition(1, 6, 7, PoseCurrentPosition);
    child.CopyComponent(0x2000100);
    EXPECT_FLOAT_EQ(parent.GetViewState()->GetPosition(PoseCurrentPosition)[0], 1.0f);

    child.CopyViewFrom(&parent);
    parent.GetViewState()->SetScale(3.0f, PoseCurrentScale);
    child.CopyViewFrom(&parent);
    EXPECT_FLOAT_EQ(child.GetViewState()->GetScale(PoseCurrentScale), 3.0f);
}

TEST(ViewManager, HeightExaggerationSetsTheTclVariable) {
    TestInterp host;
    Tcl_Interp* interp = host;
    // Every view manager installs this source; no view manager is built here.
    WindowPoseState::SetHeightExaggerationSource(&ViewManager::GetHeightExaggeration);
    // The factor is static, not held by one manager, so the test saves it here and restores it at
    // the end for the tests that follow.
    float before = ViewManager::GetHeightExaggeration();
    ViewManager::SetHeightExaggeration(2.0f);
    EXPECT_FLOAT_EQ(ViewManager::GetHeightExaggeration(), 2.0f);
    EXPECT_FLOAT_EQ(WindowPoseState::HeightExaggeration(), 2.0f);
    EXPECT_STREQ(Tcl_GetVar(interp, "heightExaggeration", TCL_GLOBAL_ONLY), "2.000000");
    // A factor that is not a number changes nothing.
    testing::internal::CaptureStderr();
    ViewManager::SetHeightExaggeration(std::nanf(""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Height exaggeration must be a finite number\n");
    EXPECT_FLOAT_EQ(ViewManager::GetHeightExaggeration(), 2.0f);
    EXPECT_STREQ(Tcl_GetVar(interp, "heightExaggeration", TCL_GLOBAL_ONLY), "2.000000");
    ViewManager::SetHeightExaggeration(before);
}
