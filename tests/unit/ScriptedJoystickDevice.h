// ScriptedJoystickDevice: a controller whose readings a test sets between
// polls, for the units that drive joystick-driven objects through the
// joystick mediator (the machines the tests run on have no input devices).
#ifndef KV_TESTS_SCRIPTEDJOYSTICKDEVICE_H
#define KV_TESTS_SCRIPTEDJOYSTICKDEVICE_H

#include <sstream>
#include <string>
#include <vector>

#include "core/Joystick.h"
#include "core/JoystickDevice.h"

class ScriptedJoystickDevice : public JoystickDevice {
public:
    ScriptedJoystickDevice(int axes, int buttons) : axisValues(axes, 0), buttonValues(buttons, 0) {}
    bool Initialise() override { return true; }
    int Count() override { return 1; }
    std::string Name(int) override { return "Scripted pad"; }
    bool Open(int) override { return true; }
    int NumAxes() override { return int(axisValues.size()); }
    int NumButtons() override { return int(buttonValues.size()); }
    int NumHats() override { return 0; }
    void Update() override {}
    int Axis(int i) override { return axisValues.at(i); }
    int Button(int i) override { return buttonValues.at(i); }
    int Hat(int) override { return 0; }

    std::vector<int> axisValues, buttonValues;
};

// A joystick mediator over a scripted device of 4 axes and 4 buttons.
struct ScriptedJoystick {
    ScriptedJoystick()
        : device(new ScriptedJoystickDevice(4, 4)),
          joystick(std::unique_ptr<JoystickDevice>(device), messages) {}
    // n idle ticks: each polls the device and dispatches what changed.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) joystick.HandleEvent(IdleTick, nullptr);
    }
    ScriptedJoystickDevice* device;  // owned by joystick
    std::ostringstream messages;
    Joystick joystick;
};

#endif
