// Fuzz target: arm files (.arm), with a joystick of no device.
#include <sstream>

#include "core/Joystick.h"
#include "core/JoystickDevice.h"
#include "fuzz/FuzzTarget.h"
#include "scene/arm.h"

KV_FUZZ_JOYSTICK_OBJECT(arm, "input.arm")
