// SdlJoystickDevice: the joystick seam over SDL 1.2.  Only SDL's joystick
// subsystem is started, by itself: asking SDL for audio as well fails as a
// whole where there is no sound device, and would cost the joystick.
#ifndef KV_CORE_SDLJOYSTICKDEVICE_H
#define KV_CORE_SDLJOYSTICKDEVICE_H

#include "core/JoystickDevice.h"

class SdlJoystickDevice : public JoystickDevice {
public:
    bool Initialise() override;
    int Count() override;
    std::string Name(int index) override;
    bool Open(int index) override;
    int NumAxes() override;
    int NumButtons() override;
    int NumHats() override;
    void Update() override;
    int Axis(int index) override;
    int Button(int index) override;
    int Hat(int index) override;

private:
    bool initialised = false;
    void* joystick = nullptr;  // SDL_Joystick*, kept out of this header
};

#endif
