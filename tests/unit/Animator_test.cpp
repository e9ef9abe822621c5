// The animators: operands and their words, effect letters, the imitating
// and path steps, speed keys and the joystick, staying above a GUTM, and
// the faults they must not have (roles that shift, surfaces that are gone,
// steps that are not finite, names that name nothing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UiStubs.h"
#include "geodata/Gutm.h"
#include "pose/AddressGroups.h"
#include "pose/AnimatorType.h"
#include "pose/ImitatingAnimator.h"
#include "pose/PathAnimator.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "scene/VerticalScale.h"
#include "core/Joystick.h"
#include "core/TclHost.h"

namespace {

// Gives each test a Tcl interpreter and named pose states for animators to read and move. The
// fixture owns the states and deletes them in TearDown, after the test's local animators are gone.
// A test that deletes a state itself must first take it off the list.
class AnimatorFixture : public ::testing::Test {
protected:
    void SetUp() override { interp = Tcl_CreateInterp(); }
    void TearDown() override {
        for (PosableStateBase* s : states) delete s;
        Tcl_DeleteInterp(interp);
    }

    // A pose state named name below "Posable", deleted after the test.
    ObjectPoseState* State(const char* name, float x = 0, float y = 0, float z = 0) {
        ObjectPoseState* s = new ObjectPoseState(nullptr, nullptr, OrientationEuler);
        // The node made here has no parent. Filing it below Posable is what lets the command words
        // find the state by its bare name, as in "operand add opAddA".
        s->SetAddress(name, false);
        PosableGroup()->AddChild(s->GetAddress());
        s->SetPosition(x, y, z, PoseCurrentPosition);
        states.push_back(s);
        return s;
    }
    // Runs the words on t; the result is in result.
    int Say(TellableInterface& t, std::vector<const char*> words) {
        // Clears the last answer, because a command that succeeds silently is checked against an
        // empty result.
        Tcl_ResetResult(interp);
        int code = t.TellStrings(int(words.size()), words.data(), interp);
        result = Tcl_GetStringResult(interp);
        return code;
    }
    // Sends idle ticks without an event record and expects 0 from each: a tick is not taken,
    // unlike a speed key, which returns 1.
    static void Tick(Animator& a, int n = 1) {
        for (int i = 0; i < n; ++i) EXPECT_EQ(0, a.HandleEvent(IdleTick, nullptr));
    }
    static int Key(Animator& a, intptr_t keysym) {
        InteractionEvent event(EV_INPUT | EV_KEYPRESS);
        event.datum1 = keysym;
        return a.HandleEvent(event.code, &event);
    }
    // The joystick state is a local whose address travels in datum1, so the animator can use it
    // only during the call.
    static int Stick(Animator& a, int axis0, int axis1) {
        JoystickState s;
        s.numAxes = 2;
        s.axes = {axis0, axis1};
        InteractionEvent event(JoyAxis1);
        event.datum1 = reinterpret_cast<intptr_t>(&s);
        return a.HandleEvent(event.code, &event);
    }
    // The index picks the coordinate, so X(s, 2) is the height.
    static float X(PosableStateBase* s, int i) { return s->GetPosition(PoseCurrentPosition)[i]; }
    // Index 0 is the pitch and index 1 the heading.
    static float Angle(PosableStateBase* s, int i) { return s->GetAngles(PoseCurrentOrientation)[i]; }

    Tcl_Interp* interp = nullptr;
    std::string result;
    std::vector<PosableStateBase*> states;
};

// Compared whole with the command's answer, so a change of wording there has to be made here too.
// It ends in a line break, which EffectMessage does not.
const char* const OperandUsage =
    "Invalid subcommand.  Valid fomrats:\n"
    "operand add <pose>\n"
    "operand remove {at <index> | <old-pose>}\n"
    "operand replace {at <index> | <old-pose>} <new-pose>\n";

const char* const EffectMessage =
    "Bad or missing effect descriptor string.  Must consist of the following:\n"
    "    x - X position\n    y - Y position\n    z - Z position\n"
    "    h - Heading\n    p - Pitch\n    r - Roll\n    s - Scale";

}  // namespace

TEST_F(AnimatorFixture, RegistryHoldsBothTypesInOrderAndTheirFactoriesMakeBareAnimators) {
    EXPECT_EQ("ImitatingAnimator PathAnimator", AnimatorTypeRegistry::Names());
    for (const char* name : {"ImitatingAnimator", "PathAnimator"}) {
        const AnimatorType* type = AnimatorTypeRegistry::Find(name);
        ASSERT_NE(nullptr, type) << name;
        // The factory gives an animator with no resultant, no address and two empty operand
        // places. They are filled later by setters or command words, so a tick before that must
        // cope with nulls. The caller deletes it.
        Animator* a = type->factory();
        EXPECT_EQ(type, a->GetType());
        EXPECT_EQ(nullptr, a->GetResultant());
        EXPECT_EQ(2, a->OperandCount());
        EXPECT_EQ(nullptr, a->GetOperand(0));
        EXPECT_EQ(nullptr, a->GetOperand(1));
        EXPECT_EQ(nullptr, a->GetAddress());
        Tick(*a, 3);  // nothing to move
        delete a;
    }
    // Type names are case-sensitive.
    EXPECT_EQ(nullptr, AnimatorTypeRegistry::Find("imitatinganimator"));
}

TEST_F(AnimatorFixture, OperandAddFillsPlacesInTurnThenRefuses) {
    ObjectPoseState* a = State("opAddA");
    ObjectPoseState* b = State("opAddB");
    std::unique_ptr<Animator> anim(ImitatingAnimator::Create());
    EXPECT_EQ(TCL_OK, Say(*anim, {"operand", "add", "opAddA"}));
    EXPECT_EQ(TCL_OK, Say(*anim, {"operand", "add", "opAddB"}));
    EXPECT_EQ(a, anim->GetOperand(0));
    EXPECT_EQ(b, anim->GetOperand(1));
    // Both places are taken, so a third add has to fail and leave the second operand alone.
    EXPECT_EQ(TCL_ERROR, Say(*anim, {"operand", "add", "opAddA"}));
    EXPECT_EQ("Maximum number of operands reached.  Use set to replace an existing operand.\n", result);
    EXPECT_EQ(b, anim->GetOperand(1));
}

TEST_F(AnimatorFixture, OperandFormsAndTheirErrors) {
    ObjectPoseState* a = State("formA");
    ObjectPoseState* b = State("formB");
    ObjectPoseState* c = State("formC");
    // Each case starts with formA at place 0 and formB at place 1; op0 and op1 are what must be
    // there afterwards. After "at" only a whole decimal number will do: 1x, 0x1 and none give the
    // usage text. An index of 7 in a replace changes nothing and is no error.
    struct Case {
        std::vector<const char*> words;
        int code;
        std::string message;  // "*" : starts with "Unrecognized"
        PosableStateBase* op0;
        PosableStateBase* op1;
    } cases[] = {
        {{"operand"}, TCL_ERROR, "*", a, b},
        {{"operand", "add"}, TCL_ERROR, OperandUsage, a, b},
        {{"operand", "add", "nowhere"}, TCL_ERROR, "Invalid posable: nowhere", a, b},
        {{"operand", "remove", "at"}, TCL_ERROR, OperandUsage, a, b},
        {{"operand", "replace", "at", "1"}, TCL_ERROR, OperandUsage, a, b},
        {{"operand", "replace", "at", "1", "nowhere"}, TCL_ERROR, "Invalid posable: nowhere", a, b},
        {{"operand", "replace", "formA"}, TCL_ERROR, "", a, b},
        {{"operand", "replace", "formA", "nowhere"}, TCL_ERROR, "Invalid posable: nowhere", a, b},
        {{"operand", "remove", "nowhere"}, TCL_ERROR, "Invalid posable: nowhere", a, b},
        {{"operand", "frob", "nowhere"}, TCL_ERROR, "Invalid posable: nowhere", a, b},
        {{"operand", "frob", "formC"}, TCL_OK, "", a, b},
        {{"operand", "replace", "formA", "formC"}, TCL_OK, "", c, b},
        {{"operand", "replace", "at", "1", "formC"}, TCL_OK, "", a, c},
        {{"operand", "replace", "at", "1x", "formC"}, TCL_ERROR, OperandUsage, a, b},
        {{"operand", "replace", "at", "7", "formC"}, TCL_OK, "", a, b},
        {{"operand", "remove", "at", "1"}, TCL_OK, "", a, nullptr},
        {{"operand", "remove", "at", "-3"}, TCL_OK, "", nullptr, b},
        {{"operand", "remove", "at", "none"}, TCL_ERROR, OperandUsage, a, b},
        {{"operand", "remove", "at", "0x1"}, TCL_ERROR, OperandUsage, a, b},
        // Removing the base leaves the offset the offset.
        {{"operand", "remove", "formA"}, TCL_OK, "", nullptr, b},
        {{"operand", "remove", "formB"}, TCL_OK, "", a, nullptr},
        {{"resultant", "nowhere"}, TCL_ERROR, "Invalid posable: nowhere", a, b},
    };
    for (const Case& k : cases) {
        // A new animator for each case, so that an operand removed or replaced in one does not
        // carry into the next.
        std::unique_ptr<Animator> anim(ImitatingAnimator::Create());
        anim->SetOperand(a, 0);
        anim->SetOperand(b, 1);
        std::string words;
        for (const char* w : k.words) words += std::string(w) + " ";
        EXPECT_EQ(k.code, Say(*anim, k.words)) << words;
        if (k.message == "*")
            EXPECT_EQ(0u, result.find("Unrecognized command sent to")) << words << result;
        else
            EXPECT_EQ(k.message, result) << words;
        EXPECT_EQ(k.op0, anim->GetOperand(0)) << words;
        EXPECT_EQ(k.op1, anim->GetOperand(1)) << words;
        // Removing an operand empties its place and does not shorten the list. The index is the
        // role, 0 for the base and 1 for the offset, so moving the rest up would turn an offset
        // into a base.
        EXPECT_EQ(2, anim->OperandCount()) << words;
        EXPECT_EQ(nullptr, anim->GetResultant()) << words;
    }
    // A removed place is filled again by the next add.
    std::unique_ptr<Animator> anim(ImitatingAnimator::Create());
    anim->SetOperand(a, 0);
    anim->SetOperand(b, 1);
    // Leaves place 0 empty and place 1 taken. The next add must go into the gap, making formC the
    // base while formB stays the offset.
    Say(*anim, {"operand", "remove", "formA"});
    EXPECT_EQ(TCL_OK, Say(*anim, {"operand", "add", "formC"}));
    EXPECT_EQ(c, anim->GetOperand(0));
    EXPECT_EQ(b, anim->GetOperand(1));
}

TEST_F(AnimatorFixture, SubclassWordsAndTheirUsage) {
    ObjectPoseState* a = State("wordA");
    std::unique_ptr<Animator> im(ImitatingAnimator::Create());
    std::unique_ptr<Animator> path(PathAnimator::Create());
    struct Case {
        Animator* anim;
        std::vector<const char*> words;
        int code;
        std::string result;
    } cases[] = {
        {im.get(), {"speed"}, TCL_ERROR, "Usage: speed <value>"},
        {im.get(), {"base"}, TCL_ERROR, "Usage: base <pose>"},
        {im.get(), {"offset"}, TCL_ERROR, "Usage: offset <pose>"},
        {im.get(), {"effect"}, TCL_ERROR, EffectMessage},
        {im.get(), {"base", "nowhere"}, TCL_ERROR, "Invalid posable: nowhere"},
        {im.get(), {"speed", "1e999"}, TCL_ERROR, "Invalid speed 1e999: it must be a finite number from 0 to 3.40282e+38."},
        {im.get(), {"speed", "nan"}, TCL_ERROR, "Invalid speed nan: it must be a finite number from 0 to 3.40282e+38."},
        {im.get(), {"speed", "inf"}, TCL_ERROR, "Invalid speed inf: it must be a finite number from 0 to 3.40282e+38."},
        {im.get(), {"speed", "abc"}, TCL_ERROR, "Invalid speed abc: it must be a finite number from 0 to 3.40282e+38."},
        {im.get(), {"speed", "-1"}, TCL_ERROR, "Invalid speed -1: it must be a finite number from 0 to 3.40282e+38."},
        {im.get(), {"speed", "2abc"}, TCL_ERROR, "Invalid speed 2abc: it must be a finite number from 0 to 3.40282e+38."},
        {im.get(), {"list"}, TCL_OK, "speed effect base offset resultant operand list"},
        {path.get(), {"speed"}, TCL_OK, "0.100000"},
        {path.get(), {"speed", "-1e999"}, TCL_ERROR, "Invalid speed -1e999: it must be a finite number from 0 to 3.40282e+38."},
        {path.get(), {"wrapper"}, TCL_ERROR, "Usage: wrapper <pose>"},
        {path.get(), {"offset"}, TCL_ERROR, "Usage: offset <pose>"},
        {path.get(), {"stayabove", "wordA"}, TCL_ERROR, "Usage: stayabove <object-pose> <z-offset>"},
        {path.get(), {"stayabove", "nowhere", "3"}, TCL_ERROR, "Invalid posable: nowhere"},
        {path.get(), {"stayabove", "wordA", "3"}, TCL_ERROR, "wordA is not a valid object"},
        {path.get(), {"keyboard"}, TCL_OK, "1"},
        {path.get(), {"keyboard", "300"}, TCL_OK, ""},
        {path.get(), {"keyboard", "3x"}, TCL_ERROR, "Usage: keyboard [<n>]"},
        {path.get(), {"speed", "-1"}, TCL_ERROR, "Invalid speed -1: it must be a finite number from 0 to 3.40282e+38."},
        {path.get(), {"keyboard"}, TCL_OK, "44"},
        {path.get(), {"effect", "q"}, TCL_ERROR, EffectMessage},
        {path.get(), {"list"}, TCL_OK, "keyboard speed effect wrapper offset stayabove resultant operand list"},
        {path.get(), {"speed", "2.5"}, TCL_OK, "2.500000"},
        {path.get(), {"wrapper", "wordA"}, TCL_OK, ""},
    };
    // The cases share two animators and run in order, so earlier words show in later answers.
    // "keyboard 300" keeps only the low eight bits, 300 - 256 = 44, and that 44 is still reported
    // after "keyboard 3x" and a bad speed have been refused.
    for (const Case& k : cases) {
        EXPECT_EQ(k.code, Say(*k.anim, k.words)) << k.words[0];
        EXPECT_EQ(k.result, result) << k.words[0];
    }
    // The wrapper word sets operand 0 of the path animator.
    EXPECT_EQ(a, path->GetOperand(0));
    // The refused speeds, among them 1e999, nan and -1, must have left the starting speed of 1.
    EXPECT_FLOAT_EQ(1.0f, static_cast<ImitatingAnimator*>(im.get())->GetSpeed());
    EXPECT_FLOAT_EQ(2.5f, static_cast<PathAnimator*>(path.get())->GetSpeed());
}

TEST_F(AnimatorFixture, EffectLetters) {
    struct Case {
        const char* letters;
        int code;
        PoseMask mask;
    } cases[] = {
        {"xyz", TCL_OK, 0x803F00}, {"x y\tz\n", TCL_OK, 0x803F00}, {"h", TCL_OK, 0x8C0000},
        {"p", TCL_OK, 0x830000},   {"r", TCL_OK, 0xB00000},        {"s", TCL_OK, 0x80003F},
        {"xx", TCL_OK, 0x800300},  {"", TCL_OK, 0x800000},         {"X", TCL_ERROR, 0x803F00},
        {"xq", TCL_ERROR, 0x803F00},
    };
    // The bit 0x800000 is in each mask, even for an empty string, and the letters add their own: x
    // 0x300, p 0x30000, h 0xC0000, r 0x300000, s 0x3F. So h gives 0x800000 + 0xC0000 = 0x8C0000.
    // White space is skipped and a repeated letter counts once.
    for (const Case& c : cases) {
        ImitatingAnimator im(nullptr, true, nullptr, nullptr);
        PathAnimator path(nullptr, true, nullptr, nullptr);
        // Starting from a known mask shows that a refused string changes nothing: "xq" fails at q,
        // and the x before it must not take effect, so the mask stays 0x803F00.
        Say(im, {"effect", "xyz"});
        Say(path, {"effect", "xyz"});
        EXPECT_EQ(c.code, Say(im, {"effect", c.letters})) << c.letters;
        EXPECT_EQ(c.code == TCL_OK ? "" : EffectMessage, result);
        EXPECT_EQ(c.code, Say(path, {"effect", c.letters})) << c.letters;
        EXPECT_EQ(c.mask, im.GetEffectMask()) << c.letters;
        EXPECT_EQ(c.mask, path.GetEffectMask()) << c.letters;
    }
}

TEST_F(AnimatorFixture, ImitatingStepsTowardTheBase) {
    struct Case {
        const char* what;
        const char* effect;
        float speed;
        float target[3], heading, scale;  // the base's pose
        float position[3], angle, factor;  // the resultant's after one tick
    } cases[] = {
        {"3-4-5 triangle", "xyz", 1, {3, 4, 0}, 0, 1, {0.6f, 0.8f, 0}, 0, 1},
        {"short move closed", "xyz", 1, {0.6f, 0.8f, 0}, 0, 1, {0.6f, 0.8f, 0}, 0, 1},
        {"only x moves", "x", 1, {3, 4, 0}, 0, 1, {1, 0, 0}, 0, 1},
        {"heading the short way", "h", 1, {0, 0, 0}, 350, 1, {0, 0, 0}, -0.1f, 1},
        {"scale grows by e", "s", 100, {0, 0, 0}, 0, 10, {0, 0, 0}, 0, std::exp(1.0f)},
        {"scale shrinks by 1/e", "s", 100, {0, 0, 0}, 0, 0.1f, {0, 0, 0}, 0, 1 / std::exp(1.0f)},
        {"nothing selected", "", 1, {3, 4, 0}, 90, 10, {0, 0, 0}, 0, 1},
        {"no speed holds still", "xyzhs", 0, {3, 4, 0}, 90, 10, {0, 0, 0}, 0, 1},
    };
    // A step covers at most the speed along the straight line to the base: toward (3, 4, 0), 5
    // away, speed 1 gives a fifth of it, (0.6, 0.8, 0). With x alone selected the distance counts
    // x alone, so x moves a full 1. Speed 1 also turns 0.1 degree, and speed 100 multiplies or
    // divides the scale by e.
    for (const Case& c : cases) {
        ObjectPoseState* base = State("imBase", c.target[0], c.target[1], c.target[2]);
        ObjectPoseState* moved = State("imMoved");
        base->SetPitchHeading(0, c.heading, PoseCurrentOrientation);
        base->SetScale(c.scale, PoseCurrentScale);
        ImitatingAnimator im(nullptr, true, moved, nullptr);
        im.SetOperand(base, 0);
        Say(im, {"effect", c.effect});
        const std::string speed = std::to_string(c.speed);
        Say(im, {"speed", speed.c_str()});
        Tick(im);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.position[i], X(moved, i), 1e-5) << c.what << i;
        float h = Angle(moved, 1);
        // A turn of -0.1 from 0 may be read back as 359.9, so angles above 180 are brought to
        // their negative form before comparing.
        if (h > 180) h -= 360;
        EXPECT_NEAR(c.angle, h, 1e-4) << c.what;
        EXPECT_NEAR(c.factor, moved->GetScale(PoseCurrentScale), 1e-5) << c.what;
        // Both states are deleted by hand at the end of the round, so they must leave the list
        // first or TearDown would delete them again.
        states.pop_back();
        states.pop_back();
        // The animator lets go of its resultant before the states go.
        im.SetResultant(nullptr);
        delete moved;
        delete base;
    }
}

TEST_F(AnimatorFixture, ImitatingTurnsTheShortWayFromEitherSide) {
    // Differences (base - resultant) on both sides of -180 and +180, and
    // within them: one tick at speed 1 turns 0.1 degree toward the base the
    // short way; at speed 1000 a turn of up to 100 degrees closes at once.
    struct Case {
        float from, to, speed;
        float turn;  // the heading change seen, the short way
    } cases[] = {
        {350, 10, 1, 0.1f},    {10, 350, 1, -0.1f},   // -340 and +340
        {300, 10, 1, 0.1f},    {60, 300, 1, -0.1f},   // -290 and +240
        {190, 0, 1, 0.1f},     {0, 190, 1, -0.1f},    // -190 and +190
        {170, 0, 1, -0.1f},    {0, 170, 1, 0.1f},     // -170 and +170
        {20, 10, 1, -0.1f},    {10, 20, 1, 0.1f},     // -10 and +10
        {350, 10, 1000, 20},   {10, 350, 1000, -20},  // closed in one tick
        {270, 0, 1000, 90},    {0, 270, 1000, -90},
    };
    // From 350 to 10 the plain difference is -340, but the short way is +20, so speed 1 must turn
    // by +0.1. At speed 1000 the limit is 100 degrees, more than the 20 needed, so the turn ends
    // on the target and does not overshoot.
    for (const Case& c : cases) {
        ObjectPoseState* base = State("turnBase");
        ObjectPoseState* moved = State("turnMoved");
        base->SetPitchHeading(0, c.to, PoseCurrentOrientation);
        moved->SetPitchHeading(0, c.from, PoseCurrentOrientation);
        ImitatingAnimator im(nullptr, true, moved, nullptr);
        im.SetOperand(base, 0);
        Say(im, {"effect", "h"});
        const std::string speed = std::to_string(c.speed);
        Say(im, {"speed", speed.c_str()});
        Tick(im);
        // Brings the change into -180 to 180: going from 350 to 10 reads as -340 and becomes 20,
        // the turn actually made.
        const float turned = std::remainder(Angle(moved, 1) - c.from, 360.0f);
        EXPECT_NEAR(c.turn, turned, 1e-3) << c.from << " to " << c.to << " at speed " << c.speed;
        states.pop_back();
        states.pop_back();
        im.SetResultant(nullptr);
        delete moved;
        delete base;
    }
}

TEST_F(AnimatorFixture, ImitatingFollowsAnOffsetAndAZeroDifferenceStaysFinite) {
    ObjectPoseState* base = State("offBase", 10, 0, 0);
    ObjectPoseState* offset = State("offOffset", 0, 5, 0);
    // Placed exactly at base plus offset, (10, 0, 0) + (0, 5, 0), so there is no distance left to
    // go. Dividing by that distance to get a direction would give 0 / 0, which is not a number,
    // and it would spoil the pose for good.
    ObjectPoseState* moved = State("offMoved", 10, 5, 0);
    ImitatingAnimator im(nullptr, true, moved, offset);
    im.SetOperand(base, 0);
    Say(im, {"effect", "xyzhps"});
    // A negative speed is refused by the speed word, so the second round runs with the 0 set in
    // the first.
    for (const char* speed : {"0", "-5", "1"}) {
        Say(im, {"speed", speed});
        Tick(im, 3);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(X(moved, i))) << speed;
        EXPECT_TRUE(std::isfinite(moved->GetScale(PoseCurrentScale))) << speed;
        EXPECT_FLOAT_EQ(10, X(moved, 0));
        EXPECT_FLOAT_EQ(5, X(moved, 1));
    }
    im.SetResultant(nullptr);
}

TEST_F(AnimatorFixture, SpeedKeysScaleTheSpeedAndAreTaken) {
    ImitatingAnimator im(nullptr, true, nullptr, nullptr);
    PathAnimator path(nullptr, true, nullptr, nullptr);
    // The path animator starts at 0.1. Setting it to 1 lets both animators share the expected
    // numbers below.
    Say(path, {"speed", "1"});
    for (Animator* a : {static_cast<Animator*>(&im), static_cast<Animator*>(&path)}) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(1, Key(*a, KeyUp));
        float up = a == &im ? im.GetSpeed() : path.GetSpeed();
        // Each KeyUp multiplies the speed by 1.25, and 1.25 cubed is 1.953125. One KeyDown takes
        // back one such step, leaving 1.5625.
        EXPECT_EQ(1.953125f, up);
        EXPECT_EQ(1, Key(*a, KeyDown));
        float down = a == &im ? im.GetSpeed() : path.GetSpeed();
        EXPECT_EQ(1.5625f, down);
        EXPECT_EQ(0, Key(*a, 'a'));      // a plain character is not a speed key
        EXPECT_EQ(0, Key(*a, 0xFF51));   // nor another key symbol
    }
    // A speed at the top of the range stays there: its steps stay finite.
    Say(im, {"speed", "3e38"});
    // 3e38 times 1.25 is 3.75e38, beyond the largest float of about 3.4e38. The key must leave the
    // speed as it is and not let it become infinite.
    Key(im, KeyUp);
    EXPECT_TRUE(std::isfinite(im.GetSpeed()));
    EXPECT_FLOAT_EQ(3e38f, im.GetSpeed());
}

TEST_F(AnimatorFixture, JoystickSetsPathSpeedAndTurnWithADeadBand) {
    struct Case {
        int axis0, axis1;
        float speed, turn;
    } cases[] = {
        {0, -15000, 0.005f, 0},           {0, -30000, 0.1f, 0},
        {0, 16000, 0.005f, 0},            {0, 17000, -0.0566666667f, 0},
        {200, -30000, 0.1f, 1.0f},        {-32768, -32768, 0.109226667f, -163.84f},
        {32767, 32767, -0.109223333f, 163.835f},
    };
    // Outside the dead band the speed is -axis1 / 300000: -30000 gives 0.1 and 17000 gives
    // -0.0567. Inside it, as at -15000 and 16000, the speed is 0.005 and not 0, so the animator
    // keeps creeping. The turn is axis0 / 200 and has no such band at these values: 200 already
    // gives 1.
    for (const Case& c : cases) {
        PathAnimator path(nullptr, true, nullptr, nullptr);
        EXPECT_EQ(0, Stick(path, c.axis0, c.axis1));
        EXPECT_NEAR(c.speed, path.GetSpeed(), 1e-6) << c.axis1;
        EXPECT_NEAR(c.turn, path.GetTurn(), 1e-3) << c.axis0;
        EXPECT_TRUE(std::isfinite(path.GetSpeed()) && std::isfinite(path.GetTurn()));
    }
    // A device with one axis only: the missing axis counts as centred.
    PathAnimator path(nullptr, true, nullptr, nullptr);
    JoystickState one;
    one.numAxes = 1;
    // The list holds one entry, so reading a second axis would go past its end. Counted as
    // centred, it falls in the dead band and gives 0.005, while axis 0 still turns by 400 / 200 =
    // 2.
    one.axes = {400};
    InteractionEvent event(JoyAxis0);
    event.datum1 = reinterpret_cast<intptr_t>(&one);
    path.HandleEvent(event.code, &event);
    EXPECT_FLOAT_EQ(0.005f, path.GetSpeed());
    EXPECT_FLOAT_EQ(2.0f, path.GetTurn());
}

TEST_F(AnimatorFixture, PathFollowsItsOperandAndFacesAlongTheMotion) {
    ObjectPoseState* base = State("pathBase", 0, 0, 0);
    ObjectPoseState* moved = State("pathMoved", 0, 0, 0);
    // An orientation other than zero, so that a tick that wrongly reset it would show.
    moved->SetPitchHeading(5, 33, PoseCurrentOrientation);
    PathAnimator path(nullptr, true, moved, nullptr);
    path.SetOperand(base, 0);
    Say(path, {"effect", "xyzhp"});
    // Base and resultant both lie at the origin, so the tick moves nothing and there is no
    // direction to face.
    Tick(path);  // no motion: the orientation stays
    EXPECT_FLOAT_EQ(33, Angle(moved, 1));
    EXPECT_FLOAT_EQ(5, Angle(moved, 0));
    base->SetPosition(10, 0, 0, PoseCurrentPosition);  // east
    Tick(path);
    EXPECT_FLOAT_EQ(10, X(moved, 0));
    // Headings run clockwise from north: motion along +x is 90 and motion along +y is 0.
    EXPECT_NEAR(90, Angle(moved, 1), 1e-4);
    EXPECT_NEAR(0, Angle(moved, 0), 1e-4);
    // The turn is 2000 / 200 = 10 and is added to the direction of motion, so going east faces 90
    // + 10 = 100. It does not pile up from tick to tick: going north afterwards faces 0 + 10 = 10.
    Stick(path, 2000, -30000);  // turn 10
    base->SetPosition(20, 0, 0, PoseCurrentPosition);
    Tick(path);
    EXPECT_NEAR(100, Angle(moved, 1), 1e-4);
    base->SetPosition(20, 10, 0, PoseCurrentPosition);  // north
    Tick(path);
    EXPECT_NEAR(10, Angle(moved, 1), 1e-4);
    path.SetResultant(nullptr);
}

TEST_F(AnimatorFixture, DestroyedStatesAreForgottenEverywhere) {
    // Made without State, so it is not on the fixture's list and the test can delete it itself.
    ObjectPoseState* base = new ObjectPoseState(nullptr, "destroyedBase", OrientationEuler);
    ObjectPoseState* moved = State("destroyedMoved");
    ImitatingAnimator im(nullptr, true, moved, nullptr);
    im.SetOperand(base, 0);
    // The same state fills both places, so its destruction has to clear both and not stop at the
    // first match.
    im.SetOperand(base, 1);
    // The animator is registered while the states are destroyed and taken off at the end of the
    // test, because the mediator is not the test's own and the animator is a local.
    WindowEventMediator().Add(&im, -1);
    delete base;
    EXPECT_EQ(nullptr, im.GetOperand(0));
    EXPECT_EQ(nullptr, im.GetOperand(1));
    Tick(im);
    // Losing its operands does not make the animator let go of its resultant.
    EXPECT_TRUE(moved->isInContinuousChange());
    // The list holds just moved here. Emptying it keeps TearDown from deleting that state again.
    states.clear();
    delete moved;
    EXPECT_EQ(nullptr, im.GetResultant());
    WindowEventMediator().Remove(&im, -1);
}

TEST_F(AnimatorFixture, TheResultantIsInContinuousChangeWhileHeld) {
    ObjectPoseState* a = State("ccA");
    ObjectPoseState* b = State("ccB");
    {
        PathAnimator path(nullptr, true, a, nullptr);
        EXPECT_TRUE(a->isInContinuousChange());
        // Changing the resultant must release the old state as well as mark the new one, or the
        // old one would stay in continuous change with nobody to end it.
        EXPECT_EQ(TCL_OK, Say(path, {"resultant", "ccB"}));
        EXPECT_FALSE(a->isInContinuousChange());
        EXPECT_TRUE(b->isInContinuousChange());
        // A reset ends the continuous change but keeps the resultant.
        path.HandleEvent(ResetInteraction, nullptr);
        EXPECT_FALSE(b->isInContinuousChange());
        EXPECT_EQ(b, path.GetResultant());
        // Marks the first state again, so that leaving the block, which destroys the animator, is
        // what has to release it.
        Say(path, {"resultant", "ccA"});
    }
    EXPECT_FALSE(a->isInContinuousChange());
}

TEST_F(AnimatorFixture, AStoppedAnimatorOnlyForgetsDestroyedStates) {
    ObjectPoseState* base = State("stopBase", 5, 0, 0);
    ObjectPoseState* moved = State("stopMoved");
    ImitatingAnimator im(nullptr, true, moved, nullptr);
    im.SetOperand(base, 0);
    Say(im, {"effect", "x"});
    im.SetRunning(false);
    // While stopped, the animator neither moves its resultant on a tick nor takes a speed key: the
    // key returns 0 and the speed stays 1.
    Tick(im);
    EXPECT_EQ(0, Key(im, KeyUp));
    EXPECT_FLOAT_EQ(0, X(moved, 0));
    EXPECT_FLOAT_EQ(1, im.GetSpeed());
    im.SetRunning(true);
    // The base is 5 away along x and the speed is 1, so one tick moves to 1. The tick ignored
    // while stopped is not made up for.
    Tick(im);
    EXPECT_FLOAT_EQ(1, X(moved, 0));
    im.SetResultant(nullptr);
}

namespace {

// A scene with one flat GUTM ("flat.gutm", heights 5) loaded and named.
class SurfaceFixture : public AnimatorFixture {
protected:
    void SetUp() override {
        // Must come first, because it creates the interpreter that TclHost and the UI stubs are
        // given next.
        AnimatorFixture::SetUp();
        TclHost::Interp = interp;
        DefineUiStubs(interp);
        scene = new Scene3D();
        // This scale is a global, so it is set here to keep the file's heights of 5 unchanged
        // whatever ran before.
        VerticalScale = 1.0f;
        // Three by three nodes, 10 apart from the origin, reach from 0 to 20 in x and y. That puts
        // (10, 10) on the middle node and (5000, 5000) far off the surface.
        std::string text = "BEGIN GUTM 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n";
        for (int i = 0; i < 9; ++i) text += "5 ";
        std::string path = dir + "/flat.gutm";
        std::ofstream(path) << text;
        testing::internal::CaptureStdout();
        // Stays null if loading fails or gives some other kind of object, so a test has to check
        // it before use.
        gutm = dynamic_cast<Gutm*>(scene->LoadObject(path.c_str(), interp, nullptr));
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        // Marks and purges the first object until the list is empty, which also works when a test
        // has already removed the GUTM. The scene goes before the base class deletes the
        // interpreter.
        while (scene->Head()) {
            scene->Head()->object->MarkForDeletion();
            scene->PurgeMarked(false);
        }
        delete scene;
        // Cleared before the base class deletes the interpreter, which this global would otherwise
        // still point to.
        TclHost::Interp = nullptr;
        AnimatorFixture::TearDown();
    }
    // Declared before dir, because members are initialized in order of declaration and dir reads
    // its path from here.
    ScratchDir scratch;
    const std::string dir = scratch.Path();
    Scene3D* scene = nullptr;
    Gutm* gutm = nullptr;
};

}  // namespace

TEST_F(SurfaceFixture, StayAboveHoldsTheClearanceOverAGutmAndLetsGoWhenItIsDeleted) {
    ASSERT_NE(nullptr, gutm);
    // The address name is what stayabove looks up. It is copied now, while the GUTM still exists.
    const std::string name = gutm->GetPosableState()->AddressName();
    const float ground = gutm->HeightAt(10, 10, 0);
    ASSERT_NEAR(5, ground, 1e-4);
    ObjectPoseState* base = State("surfBase", 10, 10, 0);
    ObjectPoseState* moved = State("surfMoved");
    PathAnimator path(nullptr, true, moved, nullptr);
    path.SetOperand(base, 0);
    Say(path, {"effect", "xyz"});
    ASSERT_EQ(TCL_OK, Say(path, {"stayabove", name.c_str(), "2"})) << result;
    EXPECT_EQ(gutm, path.Surface());
    struct Case {
        float x, y, z, expect;
    } cases[] = {
        {10, 10, 0, ground + 2},   // below the clearance: raised
        {10, 10, 6, ground + 2},   // above the ground, within the clearance
        {10, 10, 100, 100},        // well above: left alone
        {5000, 5000, -20, -20},    // no surface there
    };
    // With the ground at 5 and a clearance of 2, heights 0 and 6 are both raised to 7, although 6
    // is already above the ground. Height 100 stays, and so does -20 where there is no surface to
    // stay above.
    for (const Case& c : cases) {
        base->SetPosition(c.x, c.y, c.z, PoseCurrentPosition);
        Tick(path);
        EXPECT_NEAR(c.expect, X(moved, 2), 1e-4) << c.x << " " << c.z;
        // States the rule as a bound: over the grid never lower than the clearance, elsewhere
        // never lower than the base. The small margin allows for rounding.
        EXPECT_GE(X(moved, 2) + 1e-4, c.x < 100 ? ground + 2 : c.z);
    }
    // The surface goes: the animator stops using it and never reaches it.
    gutm->MarkForDeletion();
    scene->PurgeMarked(false);
    EXPECT_EQ(nullptr, path.Surface());
    // The same point that was raised to 7 in the first case now stays at 0, which shows that the
    // clearance went with the surface.
    base->SetPosition(10, 10, 0, PoseCurrentPosition);
    Tick(path);
    EXPECT_FLOAT_EQ(0, X(moved, 2));
    // A pose whose owner is no object clears the surface.
    EXPECT_EQ(TCL_ERROR, Say(path, {"stayabove", "surfBase", "2"}));
    EXPECT_EQ("surfBase is not a valid object", result);
    EXPECT_EQ(nullptr, path.Surface());
    path.SetResultant(nullptr);
}
