// Fuzz target: Aircraft files (.aircraft), with a joystick of no device.
#include <sstream>

#include "core/Joystick.h"
#include "core/JoystickDevice.h"
#include "fuzz/FuzzTarget.h"
#include "scene/Aircraft.h"

KV_FUZZ_JOYSTICK_OBJECT(Aircraft, "input.aircraft")
