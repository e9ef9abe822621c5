// The vehicles and instruments: Ship heading along its track, trails capped
// at their capacity, the naming of their pose states, vip files and the
// truncateTail word, and the following window a new vehicle asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tcl.h>

#include "core/Joystick.h"
#include "pose/DottedAddress.h"
#include "scene/Aircraft.h"
#include "scene/Hugin.h"
#include "pose/PosableLookup.h"
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "scene/Ship.h"
#include "scene/Vip.h"
#include "TestFiles.h"

namespace {

// Index 0 of the angles is the pitch and index 1 the heading, both in degrees.
float Angle(Object& o, int i) { return o.GetPosableState()->GetAngles(PoseCurrentOrientation)[i]; }

// Moves the object through its pose state and not through the object itself, so a ship has to
// learn of the move from the state's notice and turn itself before Angle reads the result.
void MoveTo(Object& o, float x, float y, float z) {
    o.GetPosableState()->SetPosition(x, y, z, PoseCurrentPosition);
}

}  // namespace

// The heading is measured clockwise from +y, and a climb gives a negative pitch. The last row goes
// from (0, 10, 10) to (10, 20, 0), a step of (10, 10, -10): the horizontal length is 14.142, so
// the pitch is atan(10 / 14.142) = 35.264 degrees and the heading is 45.
TEST(Ship, HeadsAndPitchesAlongItsTrack) {
    struct Step {
        const char* what;
        float to[3];
        float pitch, heading;
    } steps[] = {
        {"north", {0, 10, 0}, 0, 0},
        {"east", {10, 10, 0}, 0, 90},
        {"south", {10, 0, 0}, 0, 180},
        {"west", {0, 0, 0}, 0, -90},
        {"climbing one up per one forward", {0, 10, 10}, -45, 0},
        {"diving north-east", {10, 20, 0}, 35.26439f, 45},
    };
    // One ship runs through the whole table, since a row names a place and its angles come from
    // the step out of the row before. Reached from the origin, the place of the "east" row would
    // give 45 and not 90, so the rows cannot be reordered on their own.
    Ship ship;
    for (const Step& s : steps) {
        MoveTo(ship, s.to[0], s.to[1], s.to[2]);
        EXPECT_NEAR(s.pitch, Angle(ship, 0), 1e-3) << s.what;
        EXPECT_NEAR(s.heading, Angle(ship, 1), 1e-3) << s.what;
    }
}

TEST(Ship, AMoveOfLengthZeroKeepsItsHeadingWithoutNaN) {
    Ship ship;
    MoveTo(ship, 10, 0, 0);
    // Brings the ship to a heading other than 0 first; otherwise a heading reset by the empty move
    // would look the same as one that was kept.
    ASSERT_NEAR(90, Angle(ship, 1), 1e-3);
    // The same position again, through a notice that names x: d = 0.
    ship.StateChanged(ship.GetPosableState(), PoseCurrentPosition);
    EXPECT_NEAR(90, Angle(ship, 1), 1e-3);
    EXPECT_FALSE(std::isnan(Angle(ship, 0)));
    Ship still;  // the first notice of a ship standing at the origin
    still.StateChanged(still.GetPosableState(), PoseCurrentPosition);
    EXPECT_EQ(0.0f, Angle(still, 0));
    EXPECT_EQ(0.0f, Angle(still, 1));
}

TEST(Vehicle, TrailsAreCappedAtTheirCapacity) {
    struct Case {
        const char* what;
        std::unique_ptr<Vehicle> vehicle;
        int capacity;
        float radius;
    };
    Case cases[] = {{"Hugin", std::make_unique<Hugin>(), 30, 0.5f},
                    {"Ship", std::make_unique<Ship>(), 60, 2.0f},
                    {"Vip", std::make_unique<Vip>(), 60, 0.5f}};
    for (Case& c : cases) {
        Trail& trail = c.vehicle->GetTrail();
        EXPECT_EQ(c.capacity, trail.GetCapacity()) << c.what;
        EXPECT_EQ(c.radius, trail.GetRadius()) << c.what;
        // Makes 25 moves more than the trail can hold, 55 for Hugin's 30 places, so that the cap
        // has to take effect. Starting at 1 makes the first move leave the origin, and no two
        // positions are the same.
        for (int i = 1; i <= c.capacity + 25; ++i) MoveTo(*c.vehicle, float(i), float(2 * i), 0);
        EXPECT_EQ(c.capacity, trail.GetCount()) << c.what;
        // A full trail has two segments fewer than its count: 28 for Hugin's 30 and 58 for the 60
        // of the others.
        EXPECT_EQ(c.capacity - 2, trail.SegmentCount()) << c.what;
    }
}

TEST(Vehicle, PoseStatesAreNamedAfterTheClassAndIdBelowObject) {
    Hugin hugin;
    Ship ship;
    Vip vip;
    struct Case {
        Object* object;
        std::string name;
    } cases[] = {{&hugin, "Hugin_" + std::to_string(hugin.GetId())},
                 {&ship, "Ship_" + std::to_string(ship.GetId())},
                 {&vip, "Vip_" + std::to_string(vip.GetId())}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->GetPosableState(), FindPosableState(("Object." + c.name).c_str())) << c.name;
    }
    EXPECT_STREQ(vip.GetName(), ("Vip_" + std::to_string(vip.GetId())).c_str());
    EXPECT_EQ(nullptr, hugin.GetName());
}

// The kind and the three numbers stand on the second line of the text. Numbers that are absent or
// not finite become 0 one by one: "nan 1 inf" gives 0, 1, 0. Such a file still reads with result
// 0, and the problem shows in the warning on stderr.
TEST(Vip, FilesGiveTheKindAndTheOrigin) {
    ScratchDir dir;
    struct Case {
        const char* text;
        int kind;
        double origin[3];
        bool warns;
    } cases[] = {
        {"a platform\nPLATFORM 10 20 -5\n", Vip::Platform, {10, 20, -5}, false},
        {"an instrument\r\nINSTRUMENT 1 2 3\r\n", Vip::Instrument, {1, 2, 3}, false},
        {"other\nBUOY 4 5 6\n", Vip::Other, {4, 5, 6}, false},
        {"short\nPLATFORM 7\n", Vip::Platform, {7, 0, 0}, true},
        {"not finite\nPLATFORM nan 1 inf\n", Vip::Platform, {0, 1, 0}, true},
        {"", Vip::Other, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Vip vip;
        ASSERT_EQ(0, vip.SetFilePath(dir.Write("v.vip", c.text).c_str()));
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, vip.Read()) << c.text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.kind, vip.GetKind()) << c.text;
        double g[3];
        vip.GetGeoRef(g);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.origin[i], g[i]) << c.text;
        EXPECT_EQ(c.warns, err.find("a vip file needs") != std::string::npos) << c.text << err;
    }
}

TEST(Vip, TruncateTailShowsTheNewestRings) {
    Tcl_Interp* interp = Tcl_CreateInterp();
    Vip vip;
    // 40 moves stay under the Vip's capacity of 60, so no ring has been dropped and -1 can bring
    // back all 40.
    for (int i = 1; i <= 40; ++i) MoveTo(vip, float(i), 0, 0);
    // The order of the rows matters: the first cuts the visible rings to 10, the second restores
    // 40, and the two refused commands must then leave that 40 as it is.
    struct Case {
        std::vector<const char*> words;
        int code;
        const char* result;
        int visible;
    } cases[] = {
        {{"truncateTail", "10"}, TCL_OK, "", 10},
        {{"truncateTail", "-1"}, TCL_OK, "", 40},
        {{"truncateTail"}, TCL_ERROR, "usage: truncateTail <index>", 40},
        {{"truncateTail", "ten"}, TCL_ERROR, "usage: truncateTail <index>", 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, vip.TellStrings(int(c.words.size()), c.words.data(), interp));
        EXPECT_STREQ(c.result, Tcl_GetStringResult(interp));
        EXPECT_EQ(c.visible, vip.GetTrail().GetVisible());
    }
    Tcl_ResetResult(interp);
    vip.TellStrings(1, std::vector<const char*>{"list"}.data(), interp);
    EXPECT_EQ(0u, std::string(Tcl_GetStringResult(interp)).find("truncateTail hide show"));
    Tcl_DeleteInterp(interp);
}

TEST(Vehicle, HuginAndShipAskForAFollowingWindowAndVipDoesNot) {
    Scene3D scene;
    std::vector<Object*> opened;
    // A lambda can use a static without capturing it, and so still converts to a plain function
    // pointer; the static leads it to this test's own vector.
    static std::vector<Object*>* sink;
    sink = &opened;
    auto saved = FollowWindowQueue::OpenFollowingSubWindow;
    FollowWindowQueue::OpenFollowingSubWindow = [](TclHost* window, Object* object) {
        EXPECT_EQ(nullptr, window);  // the main window
        sink->push_back(object);
        return std::string();
    };
    Hugin hugin;
    Ship ship;
    Vip vip;
    scene.FollowWindows().OpenAll();
    // Puts the shared hook back before the ASSERT, which leaves the test on failure and would
    // otherwise keep a hook that writes to a vector that no longer exists.
    FollowWindowQueue::OpenFollowingSubWindow = saved;
    ASSERT_EQ(2u, opened.size());
    EXPECT_EQ(&ship, opened[0]);  // newest first
    EXPECT_EQ(&hugin, opened[1]);
}

// Framing a view on a vehicle or marker takes the box of its body as it is
// drawn, turned and scaled by its pose, not the 100-unit cube of an object
// without bounds.
TEST(VehicleExtents, TheBodyAsThePoseDrawsIt) {
    ScratchDir dir;
    const std::string platformFile = dir.Write("mast.vip", "platform\nPLATFORM 0 0 0\n");
    // The bodies lie along y at heading 0. Turning the ship by 90 swaps its 40 along y with its 5
    // across x, a scale of 2 doubles all six values, and a Hugin pitched by 90 has its length of 5
    // to either side along z.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Object>()> made;
        float pitch, heading, scale;
        double bounds[6];  // y max, y min, x max, x min, z max, z min
    } cases[] = {
        {"hugin", [] { return std::unique_ptr<Object>(new Hugin()); }, 0, 0, 1, {5, -5, 1, -1, 1, -1}},
        {"ship", [] { return std::unique_ptr<Object>(new Ship()); }, 0, 0, 1, {40, -40, 5, -5, 5, -5}},
        {"ship heading east", [] { return std::unique_ptr<Object>(new Ship()); }, 0, 90, 1, {5, -5, 40, -40, 5, -5}},
        {"ship scaled 2", [] { return std::unique_ptr<Object>(new Ship()); }, 0, 0, 2, {80, -80, 10, -10, 10, -10}},
        {"hugin diving 90", [] { return std::unique_ptr<Object>(new Hugin()); }, 90, 0, 1, {1, -1, 1, -1, 5, -5}},
        {"vip", [] { return std::unique_ptr<Object>(new Vip()); }, 0, 0, 1, {4, -4, 1, -1, 1, -1}},
        {"vip platform",
         [&] {
             auto v = std::make_unique<Vip>();
             v->SetFilePath(platformFile.c_str());
             v->Read();
             return std::unique_ptr<Object>(std::move(v));
         },
         0, 0, 1, {1.4, -1.4, 1.4, -1.4, 31, -11.4}},
        {"aircraft", [] { return std::unique_ptr<Object>(new Aircraft(JoystickMediator())); }, 0, 0, 1,
         {5, -5, 10, -10, 2, -0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Object> o = c.made();
        PosableStateBase* state = o->GetPosableState();
        ASSERT_NE(state, nullptr);
        state->SetPitchHeading(c.pitch, c.heading, PoseCurrentOrientation);
        state->SetScale(c.scale, PoseCurrentScale);
        double got[6];
        ASSERT_TRUE(o->GetExtent(got));
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.bounds[i], got[i], 1e-3) << i;
    }
}
