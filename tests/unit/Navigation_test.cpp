// Navigation interactors: the zoom interfaces and their steps, the glide
// towards the pressed point, the keys of the view nudger and what each does
// to the view, the continuous change around a drag or a held key, and
// ResetInteraction dropping them.  The view is a real view manager's; the
// point under the pointer and the viewport come from the test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <tcl.h>

#include "FakeViewHost.h"
#include "core/InputMediator.h"
#include "core/RecorderQuery.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "TestInterp.h"
#include "shell/ViewManager.h"
#include "shell/ViewNudger.h"
#include "shell/ZoomInteractor.h"

namespace {

using NavHost = FakeViewHost;

// A zoom interactor whose scene point and viewport the test sets.
class TestZoom : public ZoomInteractor {
public:
    using ZoomInteractor::ZoomInteractor;
    bool PointUnder(InteractionEvent*, double in[3], double out[3]) override {
        ++lookups;
        pressedAt[0] = in[0];
        pressedAt[1] = in[1];
        if (!hasPoint) return false;
        for (int i = 0; i < 3; ++i) out[i] = point[i];
        return true;
    }
    int HalfViewportHeight() override { return half; }

    bool hasPoint = false;
    double point[3] = {0, 0, 0};
    double pressedAt[2] = {0, 0};
    int half = 300;
    int lookups = 0;
};

// Every idle tick lasts 40 ms (the recorder's fixed interval), so one tick
// is one unit of the zoom and nudge rates.
class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        savedBusy = RecorderQuery::Busy;
        RecorderQuery::Busy = [] { return true; };
        savedInterface = ZoomInteractor::zoomInterface;
        vm = new ViewManager(&width, &height, &host, &stereo, &sideBySide);
        host.vm = vm;
        view()->SetPosition(10, 20, 30, PoseCurrentPosition);
        view()->SetScale(2.0f, PoseCurrentScale);
    }
    void TearDown() override {
        delete vm;
        RecorderQuery::Busy = savedBusy;
        ZoomInteractor::zoomInterface = savedInterface;
    }

    WindowPoseState* view() { return vm->GetViewState(); }
    float scale() { return view()->GetScale(PoseCurrentScale); }
    std::vector<float> position() {
        const float* p = view()->GetPosition(PoseCurrentPosition);
        return {p[0], p[1], p[2]};
    }
    std::vector<float> angles() {
        const float* a = view()->GetAngles(PoseCurrentOrientation);
        return {a[0], a[1], a[2]};
    }

    static int Send(Interactor& who, uint32_t code, int x = 0, int y = 0, intptr_t d1 = 0, intptr_t d2 = 0) {
        InteractionEvent e(code);
        e.x = x;
        e.y = y;
        e.datum1 = d1;
        e.datum2 = d2;
        return who.HandleEvent(code, &e);
    }
    static int Tick(Interactor& who) {
        InteractionEvent e(IdleTick);
        return who.HandleEvent(IdleTick, &e);
    }
    static int Press(Interactor& who, int x, int y, int state = 0) {
        return Send(who, EV_INPUT | EV_BUTTON2 | EV_PRESS, x, y, 2, state);
    }
    static int Release(Interactor& who, int x, int y) {
        return Send(who, EV_INPUT | EV_BUTTON2 | EV_RELEASE, x, y, 2, 0);
    }
    static int Motion(Interactor& who, int x, int y) { return Send(who, EV_INPUT | EV_MOTION, x, y); }
    static int Key(Interactor& who, long keysym, bool release = false) {
        return Send(who, EV_INPUT | (release ? EV_KEYRELEASE : EV_KEYPRESS), 5, 5, keysym, 0);
    }
    static int Reset(Interactor& who) {
        InteractionEvent e(ResetInteraction);
        return who.HandleEvent(ResetInteraction, &e);
    }

    NavHost host;
    int width = 800, height = 600, stereo = -1, sideBySide = -1;
    ViewManager* vm = nullptr;
    bool (*savedBusy)() = nullptr;
    int savedInterface = 2;
};

const long ShiftL = 0xFFE1, ControlL = 0xFFE3, AltL = 0xFFE9;
const long Home = 0xFF50, Left = 0xFF51, Up = 0xFF52, Right = 0xFF53, Down = 0xFF54, Prior = 0xFF55,
           Next = 0xFF56, End = 0xFF57, Clear = 0xFF0B;

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what,
                float eps = 1e-4f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], eps) << what << " component " << i;
}

}  // namespace

// The three interfaces (and none): what the press, the pointer's motion and
// Shift make of the direction, and the scale one 40 ms tick gives.
TEST_F(Navigation, ZoomInterfacesChooseTheDirectionAndTheStep) {
    const float in = 1.08f, out = 0.92f;
    struct Step {
        enum { Motion, ShiftDown, ShiftUp } kind;
        int y;
    };
    struct Case {
        const char* what;
        int zoomInterface;
        int pressState;  // modifier state at the press (1 = Shift)
        std::vector<Step> steps;
        int direction;
        float factor;  // of one tick after the steps
    } cases[] = {
        {"none: the press zooms in", 0, 0, {}, ZoomInteractor::ZoomIn, in},
        {"none: Shift at the press zooms out", 0, 1, {}, ZoomInteractor::ZoomOut, out},
        {"none: Shift later does nothing", 0, 0, {{Step::ShiftDown, 0}}, ZoomInteractor::ZoomIn, in},
        {"throttle: the press holds", 2, 1, {}, ZoomInteractor::Hold, 1.0f},
        {"throttle: up by 4 zooms in", 2, 0, {{Step::Motion, 296}}, ZoomInteractor::ZoomIn, in},
        {"throttle: down by 4 zooms out", 2, 0, {{Step::Motion, 304}}, ZoomInteractor::ZoomOut, out},
        {"throttle: within 4 pixels holds", 2, 0, {{Step::Motion, 303}}, ZoomInteractor::Hold, 1.0f},
        {"throttle: back after zooming holds", 2, 0, {{Step::Motion, 290}, {Step::Motion, 298}},
         ZoomInteractor::Hold, 1.0f},
        {"reverse throttle: up zooms out", 4, 0, {{Step::Motion, 296}}, ZoomInteractor::ZoomOut, out},
        {"reverse throttle: down zooms in", 4, 0, {{Step::Motion, 310}}, ZoomInteractor::ZoomIn, in},
        {"Shift interface: Shift turns a zoom-in out", 1, 0, {{Step::ShiftDown, 0}},
         ZoomInteractor::ZoomOut, out},
        {"Shift interface: releasing Shift turns it back", 1, 0,
         {{Step::ShiftDown, 0}, {Step::ShiftUp, 0}}, ZoomInteractor::ZoomIn, in},
        {"Shift and throttle: Shift reverses the throttle", 3, 0,
         {{Step::ShiftDown, 0}, {Step::Motion, 296}}, ZoomInteractor::ZoomOut, out},
        {"Shift and throttle: Shift while zooming in", 3, 0,
         {{Step::Motion, 296}, {Step::ShiftDown, 0}}, ZoomInteractor::ZoomOut, out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZoomInteractor::zoomInterface = c.zoomInterface;
        view()->SetScale(2.0f, PoseCurrentScale);
        TestZoom zoom(vm);
        EXPECT_EQ(Press(zoom, 400, 300, c.pressState), 1);
        EXPECT_TRUE(view()->isInContinuousChange());
        for (const Step& s : c.steps) {
            if (s.kind == Step::Motion) {
                EXPECT_EQ(Motion(zoom, 400, s.y), 1);
            }
            if (s.kind == Step::ShiftDown) Key(zoom, ShiftL);
            if (s.kind == Step::ShiftUp) Key(zoom, ShiftL, true);
        }
        EXPECT_EQ(zoom.GetDirection(), c.direction);
        EXPECT_EQ(Tick(zoom), 0);
        EXPECT_FLOAT_EQ(scale(), 2.0f * c.factor);
        EXPECT_EQ(Release(zoom, 400, 300), 1);
        EXPECT_FALSE(zoom.Zooming());
        EXPECT_FALSE(view()->isInContinuousChange());
        Tick(zoom);
        EXPECT_FLOAT_EQ(scale(), 2.0f * c.factor) << "no step after the release";
    }
}

// The throttle's reference follows the pointer: after zooming in by moving
// up, moving back down by 4 from the new reference zooms out.
TEST_F(Navigation, ThrottleReferenceFollowsThePointerUp) {
    ZoomInteractor::zoomInterface = 2;
    TestZoom zoom(vm);
    zoom.half = 300;
    Press(zoom, 400, 280);
    Motion(zoom, 400, 290);  // down 10 from the press, still above the centre line
    EXPECT_EQ(zoom.GetDirection(), ZoomInteractor::ZoomOut);
    EXPECT_DOUBLE_EQ(zoom.GetPointer()[1], 280.0) << "the reference stays above c + 4";
    Motion(zoom, 400, 250);  // up: the reference becomes the centre line
    EXPECT_EQ(zoom.GetDirection(), ZoomInteractor::ZoomIn);
    EXPECT_DOUBLE_EQ(zoom.GetPointer()[1], 300.0);
    EXPECT_EQ(zoom.GetSuspendMask(), 0x2A2Au);
    Motion(zoom, 400, 298);
    EXPECT_EQ(zoom.GetDirection(), ZoomInteractor::Hold);
    EXPECT_EQ(zoom.GetSuspendMask(), 0x2A00u) << "holding leaves scale couplings alone";
    Release(zoom, 400, 298);
}

// The view glides a quarter of the remaining way to the pressed point per
// 40 ms, also while holding; over empty sky it only scales.
TEST_F(Navigation, ZoomGlidesTowardsThePressedPoint) {
    ZoomInteractor::zoomInterface = 2;
    {
        TestZoom zoom(vm);
        zoom.hasPoint = true;
        zoom.point[0] = 10 + 100;
        zoom.point[1] = 20;
        zoom.point[2] = 30 - 40;
        Press(zoom, 123, 45);
        EXPECT_EQ(zoom.lookups, 1);
        EXPECT_DOUBLE_EQ(zoom.pressedAt[0], 123.0);
        EXPECT_DOUBLE_EQ(zoom.pressedAt[1], 45.0);
        EXPECT_FLOAT_EQ(zoom.GetTarget()[0], 100.0f);
        EXPECT_FLOAT_EQ(zoom.GetTarget()[2], -40.0f);
        Tick(zoom);
        ExpectNear(position(), {10 + 25, 20, 30 - 10}, "first tick");
        Tick(zoom);
        ExpectNear(position(), {10 + 25 + 18.75f, 20, 30 - 10 - 7.5f}, "second tick");
        EXPECT_FLOAT_EQ(scale(), 2.0f) << "holding does not scale";
        Release(zoom, 123, 45);
    }
    {
        view()->SetPosition(10, 20, 30, PoseCurrentPosition);
        ZoomInteractor::zoomInterface = 0;
        TestZoom zoom(vm);
        zoom.hasPoint = false;
        Press(zoom, 5, 5);
        EXPECT_FLOAT_EQ(zoom.GetTarget()[0], 0.0f);
        Tick(zoom);
        ExpectNear(position(), {10, 20, 30}, "empty sky");
        EXPECT_FLOAT_EQ(scale(), 2.0f * 1.08f);
        Release(zoom, 5, 5);
    }
}

// ResetInteraction ends a zoom under way: the view leaves continuous change,
// later ticks do nothing and the release is no longer the zoom's.
TEST_F(Navigation, ResetInteractionDropsTheZoom) {
    ZoomInteractor::zoomInterface = 0;
    TestZoom zoom(vm);
    Press(zoom, 10, 10);
    Key(zoom, ShiftL);
    EXPECT_EQ(Reset(zoom), 0);
    EXPECT_FALSE(zoom.Zooming());
    EXPECT_FALSE(zoom.ShiftDown());
    EXPECT_FALSE(view()->isInContinuousChange());
    Tick(zoom);
    EXPECT_FLOAT_EQ(scale(), 2.0f);
    EXPECT_EQ(Release(zoom, 10, 10), 0);
    EXPECT_EQ(Motion(zoom, 10, 50), 0);
}

// Which input the zoom takes: middle-button events, the throttle's motion
// and (with the Shift interface) Shift while zooming; nothing else.
TEST_F(Navigation, ZoomAnswers) {
    TestZoom zoom(vm);
    ZoomInteractor::zoomInterface = 2;
    EXPECT_EQ(Motion(zoom, 1, 1), 0) << "motion without a zoom";
    EXPECT_EQ(Release(zoom, 1, 1), 0) << "release without a zoom";
    EXPECT_EQ(Key(zoom, Up), 0);
    EXPECT_EQ(Send(zoom, EV_INPUT | EV_BUTTON1 | EV_PRESS, 1, 1, 1, 0), 0);
    EXPECT_EQ(Send(zoom, 0x8070), 0) << "notices pass";
    ZoomInteractor::zoomInterface = 1;
    EXPECT_EQ(Key(zoom, ShiftL), 0) << "Shift without a zoom";
    Press(zoom, 1, 1);
    EXPECT_EQ(Key(zoom, 0xFFE2, true), 1) << "Shift_R while zooming";
    EXPECT_EQ(Motion(zoom, 1, 40), 0) << "no throttle bit";
    // A second press without a release keeps one continuous change.
    EXPECT_EQ(Press(zoom, 2, 2), 1);
    EXPECT_EQ(Release(zoom, 2, 2), 1);
    EXPECT_FALSE(view()->isInContinuousChange());
}

// Destroying a zoom under way ends its continuous change.
TEST_F(Navigation, DestroyedZoomEndsTheContinuousChange) {
    auto* zoom = new TestZoom(vm);
    Press(*zoom, 1, 1);
    EXPECT_TRUE(view()->isInContinuousChange());
    delete zoom;
    EXPECT_FALSE(view()->isInContinuousChange());
}

// The menu entry the script parses: three labelled values 1, 2, 4 of the
// variable zoomInterface, which is then linked.
TEST_F(Navigation, ZoomMenuOptionsAndLink) {
    const std::string expected = std::string("addOption {Zooming Interface} cascade ") +
                                 "{{ Use \"Shift\" Key to Zoom Out}                 1" +
                                 "\t\t\t\t\t\t\t{ Throttle Zoom}                                 2" +
                                 "\t\t\t\t\t\t\t{ Reverse Throttle Zoom}                         4}" +
                                 " zoomInterface";
    EXPECT_EQ(ZoomInteractor::MenuCommand(), expected);

    TestInterp host;
    Tcl_Interp* interp = host;
    ASSERT_EQ(Tcl_Eval(interp, "proc addOption {label kind entries variable} {"
                               " global seen; set seen {};"
                               " foreach {entry value} $entries {lappend seen [string trim $entry] $value};"
                               " lappend seen [string trim $label] $kind $variable }"),
              TCL_OK);
    ZoomInteractor::AddMenuOptions(nullptr);
    EXPECT_STREQ(Tcl_GetVar(interp, "seen", TCL_GLOBAL_ONLY),
                 "{Use \"Shift\" Key to Zoom Out} 1 {Throttle Zoom} 2 {Reverse Throttle Zoom} 4 "
                 "{Zooming Interface} cascade zoomInterface");
}

// Each key held for one 40 ms tick, with a view scale of 2 (so a move is 1
// unit) and the given modifiers and starting angles.
TEST_F(Navigation, NudgeKeysMoveAndTurnTheView) {
    struct Case {
        const char* what;
        long key;
        bool shift, control;
        float pitch, heading;
        std::vector<float> move;   // of the position
        std::vector<float> turn;   // of pitch, heading, roll
    } cases[] = {
        {"Up", Up, false, false, 0, 0, {0, 1, 0}, {0, 0, 0}},
        {"Down", Down, false, false, 0, 0, {0, -1, 0}, {0, 0, 0}},
        {"Left", Left, false, false, 0, 0, {-1, 0, 0}, {0, 0, 0}},
        {"Right", Right, false, false, 0, 0, {1, 0, 0}, {0, 0, 0}},
        {"Home", Home, false, false, 0, 0, {-1, 1, 0}, {0, 0, 0}},
        {"Prior", Prior, false, false, 0, 0, {1, 1, 0}, {0, 0, 0}},
        {"End", End, false, false, 0, 0, {-1, -1, 0}, {0, 0, 0}},
        {"Next", Next, false, false, 0, 0, {1, -1, 0}, {0, 0, 0}},
        {"Clear", Clear, false, false, 0, 0, {0, 0, 1}, {0, 0, 0}},
        {"Shift+Clear moves down", Clear, true, false, 0, 0, {0, 0, -1}, {0, 0, 0}},
        {"Control+Up is 20 times", Up, false, true, 0, 0, {0, 20, 0}, {0, 0, 0}},
        {"Shift+Up raises the pitch", Up, true, false, 0, 0, {0, 0, 0}, {0.1f, 0, 0}},
        {"Shift+Right turns right", Right, true, false, 0, 0, {0, 0, 0}, {0, 0.1f, 0}},
        {"Shift+Control+Home", Home, true, true, 0, 0, {0, 0, 0}, {2.0f, -2.0f, 0}},
        {"Up facing east", Up, false, false, 0, 90, {1, 0, 0}, {0, 0, 0}},
        {"Right facing east", Right, false, false, 0, 90, {0, -1, 0}, {0, 0, 0}},
        {"Up looking down", Up, false, false, 90, 0, {0, 0, -1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view()->SetPosition(10, 20, 30, PoseCurrentPosition);
        view()->SetPitchHeading(c.pitch, c.heading, PoseCurrentOrientation);
        ViewNudger nudger(vm);
        if (c.shift) {
            EXPECT_EQ(Key(nudger, ShiftL), 0);
        }
        if (c.control) {
            EXPECT_EQ(Key(nudger, ControlL), 0);
        }
        EXPECT_EQ(Key(nudger, c.key), 1);
        EXPECT_TRUE(view()->isInContinuousChange());
        EXPECT_EQ(Tick(nudger), 0);
        ExpectNear(position(), {10 + c.move[0], 20 + c.move[1], 30 + c.move[2]}, "position");
        ExpectNear(angles(), {c.pitch + c.turn[0], c.heading + c.turn[1], c.turn[2]}, "angles");
        EXPECT_EQ(Key(nudger, c.key, true), 1);
        EXPECT_FALSE(view()->isInContinuousChange());
        if (c.shift) {
            EXPECT_EQ(Key(nudger, ShiftL, true), 0);
        }
        if (c.control) {
            EXPECT_EQ(Key(nudger, ControlL, true), 0);
        }
        EXPECT_FALSE(nudger.Shift());
        EXPECT_FALSE(nudger.Fast());
        Tick(nudger);
        ExpectNear(position(), {10 + c.move[0], 20 + c.move[1], 30 + c.move[2]}, "after the release");
    }
}

// Shift held when a key goes down counts though its own press never
// reached the nudger (pressed while another window had the keys): the
// key's event carries the modifiers X says are down (1 = Shift).
TEST_F(Navigation, ShiftInTheKeysStateCountsWithoutItsPress) {
    view()->SetPosition(10, 20, 30, PoseCurrentPosition);
    view()->SetPitchHeading(0, 0, PoseCurrentOrientation);
    ViewNudger nudger(vm);
    EXPECT_EQ(Send(nudger, EV_INPUT | EV_KEYPRESS, 5, 5, Clear, 1), 1);
    EXPECT_TRUE(nudger.Shift());
    Tick(nudger);
    ExpectNear(position(), {10, 20, 29}, "Shift+Clear moves down");
    EXPECT_EQ(Send(nudger, EV_INPUT | EV_KEYRELEASE, 5, 5, Clear, 1), 1);
}

// The step follows the view scale: sqrt(2 / scale) units per 40 ms.
TEST_F(Navigation, NudgeStepFollowsTheViewScale) {
    view()->SetScale(8.0f, PoseCurrentScale);
    ViewNudger nudger(vm);
    Key(nudger, Up);
    Tick(nudger);
    Tick(nudger);
    ExpectNear(position(), {10, 21, 30}, "two ticks at scale 8");
    Key(nudger, Up, true);
    // A view with no scale does not move (its position would become infinite).
    view()->SetScale(0.0f, PoseCurrentScale);
    Key(nudger, Up);
    Tick(nudger);
    ExpectNear(position(), {10, 21, 30}, "scale 0");
    Key(nudger, Up, true);
}

// '{' and '}' lower and raise the perspective scale by a tenth of the step,
// within 1 and 20.
TEST_F(Navigation, BracesChangeThePerspectiveWithinItsLimits) {
    WindowPoseState* perspective = vm->GetPerspectiveState();
    struct Case {
        long key;
        float from, to;
    } cases[] = {{'}', 1.0f, 1.1f}, {'{', 1.5f, 1.4f}, {'{', 1.05f, 1.0f}, {'}', 19.95f, 20.0f}};
    for (const Case& c : cases) {
        perspective->SetScale(c.from, PoseCurrentScale);
        ViewNudger nudger(vm);
        EXPECT_EQ(Key(nudger, c.key), 1);
        Tick(nudger);
        EXPECT_NEAR(perspective->GetScale(PoseCurrentScale), c.to, 1e-5) << char(c.key) << " from " << c.from;
        EXPECT_EQ(Key(nudger, c.key, true), 1);
    }
    perspective->SetScale(1.0f, PoseCurrentScale);
}

// Which keys the nudger takes, and how modifiers come and go.
TEST_F(Navigation, NudgerAnswers) {
    ViewNudger nudger(vm);
    EXPECT_EQ(Key(nudger, 'a'), 0) << "ordinary keys go on to the window";
    EXPECT_EQ(Key(nudger, 0xFFBE), 0) << "F1 without a held key";
    EXPECT_EQ(Key(nudger, ControlL), 0);
    EXPECT_TRUE(nudger.Fast());
    EXPECT_EQ(Key(nudger, AltL, true), 0);
    EXPECT_FALSE(nudger.Fast()) << "Alt's release also ends the fast mode";
    EXPECT_EQ(Key(nudger, Up), 1);
    EXPECT_EQ(Key(nudger, Left), 1) << "a second key takes over";
    EXPECT_EQ(nudger.ActiveKey(), Left);
    EXPECT_EQ(Key(nudger, Up, true), 0) << "the release of a key no longer held";
    EXPECT_TRUE(view()->isInContinuousChange());
    EXPECT_EQ(Key(nudger, 0xFFBE), 1) << "any key while one is held";
    EXPECT_EQ(Key(nudger, Left, true), 1);
    EXPECT_FALSE(view()->isInContinuousChange());
    EXPECT_EQ(Send(nudger, 0x8070), 0);
}

// ResetInteraction drops the held key and the modifiers.
TEST_F(Navigation, ResetInteractionDropsTheHeldKey) {
    ViewNudger nudger(vm);
    Key(nudger, ShiftL);
    Key(nudger, Down);
    EXPECT_EQ(Reset(nudger), 0);
    EXPECT_EQ(nudger.ActiveKey(), ViewNudger::NoKey);
    EXPECT_FALSE(nudger.Shift());
    EXPECT_FALSE(view()->isInContinuousChange());
    Tick(nudger);
    ExpectNear(position(), {10, 20, 30}, "no step after the reset");
    EXPECT_EQ(Key(nudger, Down, true), 0);
    // Destroying a nudger with a key held ends its continuous change.
    auto* held = new ViewNudger(vm);
    Key(*held, Right);
    delete held;
    EXPECT_FALSE(view()->isInContinuousChange());
}

// A relative coupling onto the view is suspended around each step and then
// takes a fresh baseline, so the view keeps what the nudge and the zoom
// did; a coupling deleted during the move is not touched again.
TEST_F(Navigation, CouplingsOntoTheViewReattachAfterEachStep) {
    ObjectPoseState leader(nullptr, nullptr);
    leader.SetPosition(0, 0, 0, PoseCurrentPosition);
    auto* lock = new PosableStateLock(nullptr, &leader, view(), PoseForward | CoupleTranslateRelative);
    {
        ViewNudger nudger(vm);
        Key(nudger, Up);
        Tick(nudger);
        Key(nudger, Up, true);
    }
    ExpectNear(position(), {10, 21, 30}, "nudged");
    leader.Translate(5, 0, 0, PoseCurrentPosition);
    ExpectNear(position(), {15, 21, 30}, "the coupling moves the nudged view");
    {
        ZoomInteractor::zoomInterface = 0;
        TestZoom zoom(vm);
        zoom.hasPoint = true;
        zoom.point[0] = 15 + 40;
        zoom.point[1] = 21;
        zoom.point[2] = 30;
        Press(zoom, 1, 1);
        Tick(zoom);
        Release(zoom, 1, 1);
    }
    ExpectNear(position(), {25, 21, 30}, "glided");
    leader.Translate(0, 1, 0, PoseCurrentPosition);
    ExpectNear(position(), {25, 22, 30}, "the coupling moves the zoomed view");

    view()->SetScale(2.0f, PoseCurrentScale);
    ViewNudger nudger(vm);
    Key(nudger, Right);
    delete lock;  // its leader's owner deletes it mid-nudge
    Tick(nudger);
    ExpectNear(position(), {26, 22, 30}, "moved without the deleted coupling");
    Key(nudger, Right, true);
}

// The wheel: one zoom unit per click about the view's centre (no glide), in
// for positive steps, out (dividing by the step in) for negative; a flick
// is bounded.
TEST_F(Navigation, WheelStepsZoomByTheUnitFactor) {
    struct Case {
        int steps;
        double factor;
    } cases[] = {{1, 1.08}, {-1, 1 / 1.08}, {3, std::pow(1.08, 3)}, {-2, 1 / (1.08 * 1.08)}, {0, 1.0},
                 {1000, std::pow(1.08, 50)}, {-1000, std::pow(1.08, -50)}};
    for (const Case& c : cases) {
        view()->SetScale(2.0f, PoseCurrentScale);
        TestZoom zoom(vm);
        zoom.hasPoint = true;
        zoom.point[0] = 500;
        zoom.WheelStep(c.steps);
        EXPECT_NEAR(scale() / 2.0, c.factor, 1e-5 * c.factor) << c.steps;
        ExpectNear(position(), {10, 20, 30}, "wheel keeps the centre");
        EXPECT_FALSE(zoom.Zooming()) << c.steps;
        EXPECT_EQ(zoom.lookups, 0) << "no point is looked up";
    }
    // Three clicks in and three out come back where they started.
    view()->SetScale(2.0f, PoseCurrentScale);
    TestZoom zoom(vm);
    for (int step : {1, 1, 1, -1, -1, -1}) zoom.WheelStep(step);
    EXPECT_NEAR(scale(), 2.0, 1e-5);
}
