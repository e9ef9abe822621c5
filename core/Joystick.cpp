// The joystick mediator: opening, polling and its event table.
#include "core/Joystick.h"

#include <algorithm>
#include <iostream>

#include "core/JoystickDevice.h"
#include "core/SdlJoystickDevice.h"

namespace {
// A driver's counts size the reading arrays; anything outside this is not
// a real controller.
constexpr int MaxControls = 256;

// A driver's -1 becomes 0 and its 300 becomes 256, so the loops that use these counts stay
// bounded.
int CheckedCount(int n) { return std::clamp(n, 0, MaxControls); }
}  // namespace

int32_t JoystickState::Axis(int index) const {
    // The counts are set before the arrays are filled, and both are public, so the index is held
    // against each of them.
    if (index < 0 || index >= numAxes || index >= static_cast<int>(axes.size())) return 0;
    return axes[index];
}

Joystick::Joystick(std::unique_ptr<JoystickDevice> dev, std::ostream& messages)
    : InputMediator(1), device(std::move(dev)) {
    Open(messages);
}

Joystick::~Joystick() = default;

void Joystick::Open(std::ostream& messages) {
    if (!device) {
        messages << "No joystick detected\n";
        return;
    }
    // This stays true when no controller is found or opened, so Poll goes on updating the device
    // layer even then.
    layerUp = device->Initialise();
    if (!layerUp) messages << "Problem initializing SDL\n";
    const int n = layerUp ? device->Count() : 0;
    if (n < 1) {
        messages << "No joystick detected\n";
        return;
    }
    for (int i = 0; i < n && i < MaxControls; ++i) messages << "Joystick " << i << ": " << device->Name(i) << "\n";
    messages << "Opening joystick 0:\n";
    if (!device->Open(0)) {
        messages << "failed\n";
        return;
    }
    // Each array below gets exactly as many entries as its count, which lets Poll index them
    // without checks.
    state.numAxes = CheckedCount(device->NumAxes());
    state.numButtons = CheckedCount(device->NumButtons());
    state.numHats = CheckedCount(device->NumHats());
    messages << "Number of Axes: " << state.numAxes << "\n";
    messages << "Number of Buttons: " << state.numButtons << "\n";
    messages << "Number of Hats: " << state.numHats << "\n";
    // The readings at opening are the baseline; they raise no events.
    for (int i = 0; i < state.numAxes; ++i) state.axes.push_back(device->Axis(i));
    for (int i = 0; i < state.numButtons; ++i) state.buttons.push_back(device->Button(i));
    for (int i = 0; i < state.numHats; ++i) state.hats.push_back(device->Hat(i));
    // Set last, since Poll reads and compares the arrays as soon as this is true.
    opened = true;
}

// Incoming events are not handed to the chain from here; the interactors in it hear only what Poll
// dispatches.
int Joystick::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (DropDestroyed(event)) return 0;
    if (code == IdleTick) Poll();
    return 0;
}

void Joystick::Poll() {
    if (layerUp) device->Update();
    if (!opened) return;
    // Axes report every tick they are off centre; no dead band here, each
    // receiver applies its own.
    for (int i = 0; i < state.numAxes; ++i) {
        // Stored before the dispatch because receivers read the value through state. An axis held
        // at 500 sends an event on each poll; its return to 0 is stored but sends none.
        state.axes[i] = device->Axis(i);
        if (state.axes[i] != 0) Dispatch(AxisCode(i));
    }
    for (int i = 0; i < state.numButtons; ++i) {
        const int32_t now = device->Button(i);
        if (now == state.buttons[i]) continue;
        state.buttons[i] = now;
        // Pressing button 0 sends 0x80010000 | 0x80100000 = 0x80110000, and releasing it
        // 0x80210000.
        Dispatch(ButtonCode(i) | (now == 1 ? JoyButtonDown : JoyButtonUp));
    }
    for (int i = 0; i < state.numHats; ++i) {
        const int32_t now = device->Hat(i);
        if (now == state.hats[i]) continue;
        state.hats[i] = now;
        // The code does not say which hat changed. When two change in one poll, the first event
        // still shows the second hat's old reading.
        Dispatch(JoyHat);
    }
}

void Joystick::Dispatch(uint32_t code) {
    InteractionEvent event(code);
    event.datum1 = reinterpret_cast<intptr_t>(&state);
    event.datum2 = 0;
    // The qualified call is needed: this class's own HandleEvent would answer 0 without reaching
    // the chain. The event lives only for this call, and datum1 points at the live state, which
    // later polls overwrite.
    InputMediator::HandleEvent(code, &event);
}

uint32_t Joystick::AxisCode(int index) {
    static const uint32_t codes[] = {JoyAxis0, JoyAxis1, JoyAxis2, JoyAxis3};
    return index >= 0 && index < 4 ? codes[index] : JoyOther;
}

uint32_t Joystick::ButtonCode(int index) {
    static const uint32_t codes[] = {JoyButton0, JoyButton1, JoyButton2, JoyButton3};
    // Button 4 shares JoyOther with axis 4, but its events also carry the down or up bit: pressed,
    // it sends 0x88100000.
    return index >= 0 && index < 4 ? codes[index] : JoyOther;
}

Joystick& JoystickMediator() {
    // Never destroyed, like the other static mediators.
    static Joystick* joystick = new Joystick(std::make_unique<SdlJoystickDevice>(), std::cerr);
    return *joystick;
}
