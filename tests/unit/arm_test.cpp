// The manipulator arm driven through the joystick mediator by a scripted
// device: each joint's axis and buttons, its limits, and the wrist roll
// over the whole axis range.
#include <gtest/gtest.h>

#include "scene/arm.h"
#include "ScriptedJoystickDevice.h"

TEST(arm, StartsAtItsInitialJointsAndJoinsAndLeavesTheJoystick) {
    ScriptedJoystick pad;
    {
        arm a(pad.joystick);
        const float initial[arm::kJoints] = {0, 90, -45, 0, 0, 0, 10};
        for (int i = 0; i < arm::kJoints; ++i) EXPECT_EQ(initial[i], a.Joint(i)) << i;
        EXPECT_NE(nullptr, pad.joystick.Find(&a, -1));
    }
    EXPECT_EQ(0, pad.joystick.Count());
}

TEST(arm, JointsFollowScriptedJoystickEvents) {
    struct Case {
        const char* what;
        int axis[4];
        int buttons[4];
        int events;
        int joint;
        float expected;
    } cases[] = {
        {"axis 0 turns the base down to its limit", {32767, 0, 0, 0}, {0, 0, 0, 0}, 1, 0, -3.2767f},
        {"... and stops at -137.5", {32767, 0, 0, 0}, {0, 0, 0, 0}, 60, 0, -137.5f},
        {"axis 0 inside the dead zone", {1000, 0, 0, 0}, {0, 0, 0, 0}, 5, 0, 0.0f},
        {"axis 1 lowers the shoulder", {0, -10000, 0, 0}, {0, 0, 0, 0}, 3, 1, 87.0f},
        {"axis 1 with button 3 moves the elbow", {0, 10000, 0, 0}, {0, 0, 0, 1}, 2, 2, -43.0f},
        {"axis 1 with button 2 moves the wrist bend", {0, 10000, 0, 0}, {0, 0, 1, 0}, 2, 3, 2.0f},
        {"... and not the shoulder", {0, 10000, 0, 0}, {0, 0, 1, 0}, 2, 1, 90.0f},
        {"axis 1 with buttons 2 and 3 moves nothing", {0, 10000, 0, 0}, {0, 0, 1, 1}, 2, 3, 0.0f},
        {"axis 3 turns the wrist", {0, 0, 0, -15000}, {0, 0, 0, 0}, 2, 4, 2.0f},
        {"axis 3 inside its dead zone", {0, 0, 0, 3500}, {0, 0, 0, 0}, 2, 4, 0.0f},
        {"the gripper opens by one an event up to 20", {0, 0, 0, 5000}, {0, 0, 0, 0}, 30, 6, 20.0f},
        {"button 0 closes it down to 1.25", {0, 0, 0, 5000}, {1, 0, 0, 0}, 30, 6, 1.25f},
    };
    for (const Case& c : cases) {
        ScriptedJoystick pad;
        arm a(pad.joystick);
        // The buttons go down first, with the axes centred: their own events
        // move no joint of an axis.  Then a held axis sends one event a tick.
        for (int i = 0; i < 4; ++i) pad.device->buttonValues[i] = c.buttons[i];
        pad.Tick();
        for (int i = 0; i < 4; ++i) pad.device->axisValues[i] = c.axis[i];
        pad.Tick(c.events);
        EXPECT_NEAR(c.expected, a.Joint(c.joint), 1e-3) << c.what;
    }
}

TEST(arm, TheWristRollSpansItsWholeRangeOverTheWholeAxis) {
    struct Case {
        int axis2;
        float roll;
    } cases[] = {{-32768, -170.0f}, {32767, 65.0f}, {0, -170.0f + 235.0f * 32768.0f / 65535.0f}};
    for (const Case& c : cases) {
        ScriptedJoystick pad;
        arm a(pad.joystick);
        pad.device->axisValues[2] = c.axis2;
        pad.device->axisValues[0] = 500;  // an event even for the centred case
        pad.Tick();
        EXPECT_NEAR(c.roll, a.Joint(5), 1e-3) << c.axis2;
    }
}
