// JoystickDevice: the narrow seam through which the joystick mediator reads
// one game controller.  The program reads SDL through it; tests script it,
// since the machines the tests run on have no input devices at all.
#ifndef KV_CORE_JOYSTICKDEVICE_H
#define KV_CORE_JOYSTICKDEVICE_H

#include <string>

class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;

    // Starts the device layer; false when that failed.
    virtual bool Initialise() = 0;
    // Number of controllers attached (may be 0).
    virtual int Count() = 0;
    // Name of controller index, "" when it has none.
    virtual std::string Name(int index) = 0;
    // Opens controller index; false when that failed.
    virtual bool Open(int index) = 0;
    // Sizes of the opened controller.
    virtual int NumAxes() = 0;
    virtual int NumButtons() = 0;
    virtual int NumHats() = 0;
    // Takes in the controller's latest readings; only after Initialise
    // succeeded.
    virtual void Update() = 0;
    // Latest readings: axis -32768 ... 32767, button 0 or 1, hat bit set.
    virtual int Axis(int index) = 0;
    virtual int Button(int index) = 0;
    virtual int Hat(int index) = 0;
};

#endif
