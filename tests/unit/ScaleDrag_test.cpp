// The scale-bar drag: the horizontal bar scales the view, the vertical bar
// the height exaggeration; the centre line changes nothing; reset and
// release remove a drag that does not persist.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <string>

#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "scene/Object.h"
#include "pose/PoseState.h"
#include "scene/SampleObject.h"
#include "scene/Scene3D.h"
#include "scene/VerticalScale.h"
#include "shell/ScaleDrag.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"
#include "TestFiles.h"

namespace {

// The tests drive a scale-bar drag with hand-made input events and check what it does to a real
// ViewManager in a window that draws nothing. This window is the event source and the view's host.
// Send passes an event straight to the drag, and the drag's result and the state of the view or
// the global height scale are then checked. Only the reset test goes through a mediator, because
// it is about ownership.
class DragWindow : public ToglWindow, public ViewHost {
public:
    DragWindow(int w, int h) {
        width = w;
        height = h;
        // Test windows live on the stack, so a pending pointer left here would dangle once the
        // test ends.
        if (ToglWindow::PendingWindow == this) ToglWindow::PendingWindow = nullptr;
        // The view manager gets the addresses of these members, not copies, so it must be deleted
        // while the window still exists.
        vm = new ViewManager(&width, &height, this, &stereo, &sbs);
    }
    ~DragWindow() override { delete vm; }
    void Display() override {}
    ViewManager* GetViewManager() override { return vm; }
    Window3D* AsWindow3D() override { return nullptr; }
    ToglWindow* AsToglWindow() override { return this; }
    InputMediator& ViewMediator() override { return mediator; }
    ViewHost* ParentView() override { return nullptr; }
    int ViewScreenX(bool) override { return 0; }
    int ViewScreenY(bool) override { return 0; }
    void MainWindowSize(int& w, int& h) override { w = width, h = height; }
    void PreparePick(int) override {}
    Scene3D* ViewScene() override { return scene; }
    float Scale() { return vm->GetViewState()->GetScale(PoseCurrentScale); }

    ViewManager* vm;
    Scene3D* scene = nullptr;
    int stereo = -1, sbs = -1;
};

// The result is the drag's own answer: 0 passes the event on, 1 takes it, -1 says that a
// non-persistent drag is over. With no mediator in between, -1 deletes nothing, so drags on the
// stack are fine.
int Send(Interactor& i, DragWindow& w, uint32_t code, int x, int y) {
    InteractionEvent e(code);
    e.source = &w;
    e.x = x;
    e.y = y;
    return i.HandleEvent(code, &e);
}

const uint32_t Press1 = EV_INPUT | EV_BUTTON1 | EV_PRESS;
const uint32_t Release1 = EV_INPUT | EV_BUTTON1 | EV_RELEASE;
// Motion carries no button bit, so whether a drag is running depends on the press before it.
const uint32_t Motion = EV_INPUT | EV_MOTION;

}  // namespace

TEST(ScaleDrag, HorizontalBarScalesTheViewByTheRatioOfMeasures) {
    DragWindow w(800, 600);
    struct Case {
        // A measure is the distance from the centre over half the width: 700 gives 300/400 = 0.75
        // and 500 gives 0.25, hence the factor 1/3.
        int from, to;
        float factor;
    } cases[] = {{600, 800, 2.0f}, {200, 0, 2.0f}, {800, 600, 0.5f}, {700, 500, 1.0f / 3.0f}};
    for (const Case& c : cases) {
        // Back to 1 for each case, so that the final scale is the factor itself.
        w.vm->GetViewState()->SetScale(1.0f, PoseCurrentScale);
        ScaleDrag drag(false, false);
        EXPECT_EQ(Send(drag, w, Press1, c.from, 0), 1);
        EXPECT_TRUE(w.vm->GetViewState()->isInContinuousChange());
        // The stop halfway shows that steps do not compound wrongly: 600 to 700 to 800 gives 1.5
        // and then 2, not 3.
        EXPECT_EQ(Send(drag, w, Motion, (c.from + c.to) / 2, 0), 1);
        EXPECT_EQ(Send(drag, w, Motion, c.to, 0), 1);
        EXPECT_NEAR(w.Scale(), c.factor, 1e-5) << c.from << " to " << c.to;
        EXPECT_EQ(Send(drag, w, Release1, c.to, 0), -1);
        EXPECT_FALSE(w.vm->GetViewState()->isInContinuousChange());
    }
}

TEST(ScaleDrag, CentreLineChangesNothing) {
    DragWindow w(800, 600);
    ScaleDrag drag(false, false);
    EXPECT_EQ(Send(drag, w, Press1, 402, 0), 0) << "within 0.01 of the centre: no drag";
    EXPECT_FALSE(drag.Dragging());
    EXPECT_EQ(Send(drag, w, Motion, 700, 0), 0);
    EXPECT_EQ(Send(drag, w, Press1, 600, 0), 1);
    // 401 measures 0.0025, inside the centre band: the running drag takes the event but keeps its
    // reference of 0.5 and the scale.
    EXPECT_EQ(Send(drag, w, Motion, 401, 0), 1);
    EXPECT_FLOAT_EQ(drag.Reference(), 0.5f);
    EXPECT_FLOAT_EQ(w.Scale(), 1.0f);
    // Events that are not input pass.
    InteractionEvent tick(IdleTick);
    EXPECT_EQ(drag.HandleEvent(IdleTick, &tick), 0);
    EXPECT_EQ(drag.HandleEvent(EventCode::SceneChanged(), &tick), 0);
}

TEST(ScaleDrag, VerticalBarChangesTheExaggerationAndReleaseTheVerticalScale) {
    Scene3D scene;
    auto* object = new SampleObject();
    scene.AddObject(object, nullptr);
    DragWindow w(800, 600);
    w.scene = &scene;
    // The exaggeration is shared by all views, so it is put back at the end for later tests.
    float before = ViewManager::GetHeightExaggeration();
    VerticalScale = 1.0f;
    ScaleDrag drag(false, true);
    EXPECT_EQ(Send(drag, w, Press1, 0, 450), 1);   // measure 0.5
    EXPECT_EQ(Send(drag, w, Motion, 0, 600), 1);   // measure 1
    EXPECT_NEAR(ViewManager::GetHeightExaggeration(), 2.0f * before, 1e-5);
    EXPECT_FLOAT_EQ(VerticalScale, 1.0f) << "only the exaggeration changes during the drag";
    EXPECT_FLOAT_EQ(w.Scale(), 1.0f);
    EXPECT_EQ(Send(drag, w, Release1, 0, 600), -1);
    EXPECT_NEAR(VerticalScale, 2.0f * before, 1e-5);
    ViewManager::SetHeightExaggeration(before);
    object->MarkForDeletion();
    scene.PurgeMarked(false);
}

TEST(ScaleDrag, ResetAndReleaseRemoveANonPersistentDrag) {
    DragWindow w(800, 600);
    InputMediator mediator(1);
    // On the heap, because the mediator deletes it on reset; the pointer must not be used after
    // that.
    auto* drag = new ScaleDrag(false, false);
    mediator.Add(drag, -1);
    InteractionEvent press(Press1);
    press.source = &w;
    press.x = 700;
    mediator.HandleEvent(Press1, &press);
    EXPECT_TRUE(w.vm->GetViewState()->isInContinuousChange());
    InteractionEvent reset(ResetInteraction);
    EXPECT_EQ(mediator.HandleEvent(ResetInteraction, &reset), 1);
    EXPECT_FALSE(w.vm->GetViewState()->isInContinuousChange());
    EXPECT_EQ(mediator.Count(), 0) << "detached and deleted";

    // A persistent drag stays, and starts on plain motion.
    ScaleDrag persistent(true, false);
    EXPECT_EQ(Send(persistent, w, Motion, 600, 0), 1);
    EXPECT_TRUE(persistent.Dragging());
    // 1 rather than -1: the release ends the drag but keeps the interactor, so the reset below
    // finds nothing to end.
    EXPECT_EQ(Send(persistent, w, Release1, 600, 0), 1);
    InteractionEvent r2(ResetInteraction);
    EXPECT_EQ(persistent.HandleEvent(ResetInteraction, &r2), 0);
}
