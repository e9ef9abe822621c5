// The joystick's SDL adapter: SDL is loaded only where a joystick node could
// be found, and a library that cannot be loaded is said in words.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/SdlJoystickDevice.h"
#include "TestFiles.h"

namespace {

// Clears SDL_JOYSTICK_DEVICE for a test and puts it back after.
class NoNamedDevice {
public:
    NoNamedDevice() {
        const char* was = getenv("SDL_JOYSTICK_DEVICE");
        if (was) saved = was, hadOne = true;
        unsetenv("SDL_JOYSTICK_DEVICE");
    }
    ~NoNamedDevice() {
        if (hadOne) setenv("SDL_JOYSTICK_DEVICE", saved.c_str(), 1);
        else unsetenv("SDL_JOYSTICK_DEVICE");
    }

private:
    std::string saved;
    bool hadOne = false;
};

// Makes the files named (slash-separated) under dir.
void MakeNodes(const ScratchDir& dir, const std::vector<std::string>& nodes) {
    for (const std::string& node : nodes) {
        std::filesystem::create_directories(std::filesystem::path(dir.PathOf(node)).parent_path());
        dir.Write(node, "");
    }
}

TEST(SdlJoystickDevice, JoystickNodesAreTheOnesSdlOpens) {
    NoNamedDevice clean;
    const struct {
        std::vector<std::string> nodes;
        bool may;
    } cases[] = {
        {{}, false},
        {{"input/mouse0", "input/mice", "tty0"}, false},
        {{"input/js0"}, true},
        {{"input/event3"}, true},
        {{"js1"}, true},
        {{"event0", "input/by-id/x"}, false},
    };
    for (const auto& c : cases) {
        ScratchDir dev;
        MakeNodes(dev, c.nodes);
        EXPECT_EQ(SdlJoystickDevice::MayHaveJoystick(dev.Path()), c.may)
            << (c.nodes.empty() ? "(none)" : c.nodes[0]);
    }
    ScratchDir empty;
    setenv("SDL_JOYSTICK_DEVICE", "/nowhere/js9", 1);
    EXPECT_TRUE(SdlJoystickDevice::MayHaveJoystick(empty.Path()));
}

TEST(SdlJoystickDevice, WithoutNodesSdlIsNotLoadedAndNoneIsFound) {
    NoNamedDevice clean;
    ScratchDir dev;
    SdlJoystickDevice device(dev.Path(), "libno-such-sdl.so.0");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(device.Initialise());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(device.Loaded());
    EXPECT_EQ(device.Count(), 0);
    EXPECT_FALSE(device.Open(0));
    device.Update();
    EXPECT_EQ(device.Axis(0), 0);
}

TEST(SdlJoystickDevice, ALibraryThatCannotBeLoadedIsSaid) {
    NoNamedDevice clean;
    ScratchDir dev;
    MakeNodes(dev, {"input/js0"});
    SdlJoystickDevice device(dev.Path(), "libno-such-sdl.so.0");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(device.Initialise());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("The joystick needs SDL 1.2 (libno-such-sdl.so.0), which could not be loaded: ", 0), 0u)
        << said;
    EXPECT_FALSE(device.Loaded());
    EXPECT_EQ(device.Count(), 0);
}

// Where a node is, the real SDL is loaded and asked; these machines have no
// controller, so it finds none.
TEST(SdlJoystickDevice, WithANodeTheRealSdlIsAsked) {
    NoNamedDevice clean;
    ScratchDir dev;
    MakeNodes(dev, {"input/js0"});
    SdlJoystickDevice device(dev.Path());
    ASSERT_TRUE(device.Initialise());
    EXPECT_TRUE(device.Loaded());
    EXPECT_GE(device.Count(), 0);
    device.Update();
}

}  // namespace
