// Fuzz target: arm files (.arm), with a joystick of no device so
// SDL stays out of the run.
#include <cstdint>
#include <sstream>

#include "core/Joystick.h"
#include "core/JoystickDevice.h"
#include "fuzz/FuzzFile.h"
#include "scene/arm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ostringstream messages;
    Joystick joystick(nullptr, messages);
    arm object(joystick);
    if (object.SetFilePath(FuzzFile(data, size, "input.arm").c_str()) == 0) object.Read();
    return 0;
}
