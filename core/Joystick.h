// Joystick: the JoystickMediator.  On every idle tick that reaches it from
// the WindowEventMediator it polls joystick 0 and sends one event per moved
// axis, per changed button and per changed hat to the interactors in its
// own chain (animators, joystick-driven objects).  Every event carries the
// address of the JoystickState in datum1.
#ifndef KV_CORE_JOYSTICK_H
#define KV_CORE_JOYSTICK_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "core/InputMediator.h"

class JoystickDevice;

// The readings of joystick 0 as last reported, in this order.
struct JoystickState {
    int32_t numAxes = 0;
    int32_t numButtons = 0;
    int32_t numHats = 0;
    std::vector<int32_t> axes;
    std::vector<int32_t> buttons;
    std::vector<int32_t> hats;

    // Axis index's last reading; 0 for an axis the device lacks.
    int32_t Axis(int index) const;
};

// Joystick event codes.
enum : uint32_t {
    JoyAxis0 = 0x80400000u,
    JoyAxis1 = 0x80800000u,
    JoyAxis2 = 0x81000000u,
    JoyAxis3 = 0x82000000u,
    JoyOther = 0x88000000u,  // any other axis, any other button
    JoyButton0 = 0x80010000u,
    JoyButton1 = 0x80020000u,
    JoyButton2 = 0x80040000u,
    JoyButton3 = 0x80080000u,
    JoyButtonDown = 0x80100000u,
    JoyButtonUp = 0x80200000u,
    JoyHat = 0x84000000u,
    JoyAnyBits = 0x0FFF0000u  // any of these marks a joystick event
};

class Joystick : public InputMediator {
public:
    // Opens controller 0 of device (which may be null: no device layer),
    // writing the start-up messages to messages.  Joins RootMediator.
    Joystick(std::unique_ptr<JoystickDevice> device, std::ostream& messages);
    ~Joystick() override;

    // Polls on the idle tick (code 0) and drops destroyed interactors;
    // answers 0 to everything, so the event always passes on.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // Takes the device's readings and dispatches one event per change.
    void Poll();

    bool HasDevice() const { return opened; }
    const JoystickState& State() const { return state; }

    // The code of axis or button index.
    static uint32_t AxisCode(int index);
    static uint32_t ButtonCode(int index);

private:
    // The opening steps; opened is set when controller 0 is usable.
    void Open(std::ostream& messages);
    // Sends code through this mediator's chain with the state block.
    void Dispatch(uint32_t code);

    std::unique_ptr<JoystickDevice> device;
    bool layerUp = false;
    bool opened = false;
    JoystickState state;
};

// The program's joystick, over SDL, made (and so opened) on first use.
Joystick& JoystickMediator();

#endif
