// The aircraft: its file, its attitude after frames of a held axis through
// the scripted joystick, the sinking to z = 0, and the rates too small to
// count.
#include <gtest/gtest.h>

#include "scene/Aircraft.h"
#include "pose/PosableStateBase.h"
#include "ScriptedJoystickDevice.h"
#include "TestFiles.h"

namespace {
// Reads text as an aircraft file into a.
int ReadInto(Aircraft& a, const ScratchDir& dir, const char* text) {
    // Read takes its text from the path set here, so this must succeed first. The result is Read's
    // own: 0 for a file taken, 1 for one refused.
    EXPECT_EQ(0, a.SetFilePath(dir.Write("a.aircraft", text).c_str()));
    testing::internal::CaptureStdout();
    int r = a.Read();
    testing::internal::GetCapturedStdout();
    return r;
}
}  // namespace

TEST(Aircraft, AttitudeAfterFramesOfAHeldAxis) {
    struct Case {
        const char* what;
        int axis;
        int value;
        int frames;
        float pitch, roll, yaw;
    } cases[] = {
        {"roll right", 0, 16384, 10, 0, 5, 0},
        {"pitch down", 1, -32768, 4, -4, 0, 0},
        {"yaw", 3, 8192, 8, 0, 0, 2},
        {"a pitch rate of 0.05 changes nothing", 1, 1638, 20, 0, 0, 0},
    };
    // The change per frame is the axis value over 32768: 16384 gives 0.5, so ten frames roll by 5.
    // 1638 gives just under 0.05, which would add up to about 1 in twenty frames if it counted,
    // yet the pitch must stay 0.
    for (const Case& c : cases) {
        ScriptedJoystick pad;
        Aircraft a(pad.joystick);
        pad.device->axisValues[c.axis] = c.value;
        testing::internal::CaptureStderr();
        for (int i = 0; i < c.frames; ++i) {
            pad.Tick();
            a.Update();
        }
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NEAR(c.pitch, a.Pitch(), 1e-3) << c.what;
        EXPECT_NEAR(c.roll, a.Roll(), 1e-3) << c.what;
        EXPECT_NEAR(c.yaw, a.Yaw(), 1e-3) << c.what;
        const float* angles = a.GetPosableState()->GetAngles(PoseCurrentOrientation);
        // The pose state orders its angles pitch, yaw, roll, so yaw is at index 1 and roll at
        // index 2.
        EXPECT_NEAR(c.pitch, angles[0], 1e-3) << c.what;
        EXPECT_NEAR(c.yaw, angles[1], 1e-3) << c.what;
        EXPECT_NEAR(c.roll, angles[2], 1e-3) << c.what;
        EXPECT_NE(std::string::npos, err.find("P: ")) << c.what;
    }
}

TEST(Aircraft, ThrottleFromAxisTwo) {
    ScriptedJoystick pad;
    Aircraft a(pad.joystick);
    pad.device->axisValues[2] = -32768;
    pad.Tick();
    EXPECT_FLOAT_EQ(1.0f, a.Throttle());
    pad.device->axisValues[2] = 16384;
    // Throttle is (1 - value / 32768) / 2: full deflection to -32768 gave 1, and 16384 gives (1 -
    // 0.5) / 2 = 0.25. The tick alone carries it over, without an Update.
    pad.Tick();
    EXPECT_FLOAT_EQ(0.25f, a.Throttle());
}

TEST(Aircraft, AFileStartsItAndItSinksOneAFrameToZero) {
    ScratchDir dir;
    ScriptedJoystick pad;
    Aircraft a(pad.joystick);
    ASSERT_EQ(0, ReadInto(a, dir, "BEGIN AIRCRAFT 1.0\nPITCH 3\nYAW 45\nX 100\nY -20\nZ 10\n"));
    testing::internal::CaptureStderr();
    // From Z 10, nine updates leave 1 and the tenth reaches 0. The eleventh must not go below it.
    for (int i = 0; i < 9; ++i) a.Update();
    EXPECT_FLOAT_EQ(1.0f, a.Position()[2]);
    a.Update();
    a.Update();
    testing::internal::GetCapturedStderr();
    const float* p = a.GetPosableState()->GetPosition(PoseCurrentPosition);
    EXPECT_FLOAT_EQ(100.0f, p[0]);
    EXPECT_FLOAT_EQ(-20.0f, p[1]);
    EXPECT_FLOAT_EQ(0.0f, p[2]);
    EXPECT_FLOAT_EQ(3.0f, a.Pitch());
    EXPECT_FLOAT_EQ(45.0f, a.Yaw());
}

TEST(Aircraft, BadNumbersRefuseTheFile) {
    ScratchDir dir;
    // A missing number, a word, a value that is not finite, and 1e300, which fits a double but not
    // a float.
    const char* texts[] = {"BEGIN AIRCRAFT 1.0\nZ\n", "BEGIN AIRCRAFT 1.0\nZ ten\n",
                           "BEGIN AIRCRAFT 1.0\nPITCH nan\n", "BEGIN AIRCRAFT 1.0\nX 1e300\n"};
    for (const char* text : texts) {
        ScriptedJoystick pad;
        Aircraft a(pad.joystick);
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, ReadInto(a, dir, text)) << text;
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("needs one finite number"))
            << text;
    }
}
