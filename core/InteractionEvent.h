// InteractionEvent: one record per input event or posted notice, with the
// event-code bits and the fixed and allocated application codes.
#ifndef KV_CORE_INTERACTIONEVENT_H
#define KV_CORE_INTERACTIONEVENT_H

#include <cstdint>
#include <vector>

class TclHost;
class InputMediator;

// Code bits.
enum : uint32_t {
    EV_INPUT = 0x1,
    EV_KEYPRESS = 0x10,
    EV_KEYRELEASE = 0x20,
    EV_BUTTON1 = 0x40,
    EV_BUTTON2 = 0x80,
    EV_BUTTON3 = 0x100,
    EV_MOTION = 0x200,
    EV_ENTER = 0x400,
    EV_LEAVE = 0x800,
    EV_PRESS = 0x1000,
    EV_RELEASE = 0x2000,
    EV_SECONDCLICK = 0x4000,
    EV_APPLICATION = 0x8000,
    EV_JOYSTICK = 0x80000000u,
    EV_DATABITS = 0x7
};

// Fixed codes.
enum : uint32_t {
    IdleTick = 0,
    IdlePassBegin = 0x8010,
    FrameTick = 0x8026,
    ResetInteraction = 0x8030
};

struct InteractionEvent {
    uint32_t code = 0;
    uint32_t serial = 0;
    uint32_t origin = 0;
    TclHost* source = nullptr;  // the window the event came from
    InputMediator* target = nullptr;
    uint32_t valueCount = 0;
    intptr_t datum1 = 0;
    intptr_t datum2 = 0;
    // A key or button event's datum2 holds the modifiers down (X's state);
    // this bit is Shift.
    static constexpr intptr_t ShiftDown = 1;
    // and this one Control.
    static constexpr intptr_t ControlDown = 4;
    int x = 0;
    int y = 0;
    std::vector<double> values;

    // Takes the next value of the process-wide serial counter.
    explicit InteractionEvent(uint32_t code = 0, uint32_t valueCount = 0);

    // Returns the serial that the next event will get.
    static uint32_t NextSerial();
};

// Window coordinates from the script, a session file or the command link may
// be any int.  Every interactor that does arithmetic on them first brings
// them into this range, far outside any screen, so that differences and
// offsets cannot overflow.
constexpr int MaxEventCoordinate = 1 << 24;

// Returns the coordinate limited to +-MaxEventCoordinate.
inline int ClampEventCoordinate(long value) {
    return value < -MaxEventCoordinate ? -MaxEventCoordinate
                                       : value > MaxEventCoordinate ? MaxEventCoordinate : static_cast<int>(value);
}

// Allocated application codes, in allocation order.  They are functions so
// that every unit sees them allocated, whatever the order of static
// initialisation; the first call of any allocates the whole table.
namespace EventCode {
uint32_t InteractorDestroyed();
uint32_t ObjectAdded();
uint32_t SceneChanged();
uint32_t SceneCleared();
uint32_t PosableChanged();
uint32_t SubWindowChanged();
uint32_t ObjectSelected();
uint32_t PosableStateDestroyed();
uint32_t ViewChanged();
uint32_t ViewChangeEnded();
uint32_t ViewGeometryChanged();
uint32_t InProximity();
uint32_t InCloseProximity();
uint32_t OutOfProximity();
uint32_t OutOfCloseProximity();
uint32_t InterpolationBounds();
uint32_t TextureChanged();
uint32_t ClickEvent();
uint32_t DoubleClickEvent();
uint32_t MovieStateChanged();
}  // namespace EventCode

#endif
