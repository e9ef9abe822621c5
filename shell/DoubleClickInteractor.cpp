// Clicks and double clicks from raw button input.
#include "shell/DoubleClickInteractor.h"

#include <cstdlib>

#include "core/InputMediator.h"

// Turns raw presses, motions and releases into click notices while the input itself passes on. A
// press records its buttons and position; a release near it posts ClickEvent and leaves those
// buttons pending, so a matching press and release nearby are flagged EV_SECONDCLICK and post
// DoubleClickEvent instead. Moving beyond the tolerance while pressed, or ResetInteraction, drops
// both states.
DoubleClickInteractor& DoubleClickInteractor::Instance() {
    static DoubleClickInteractor* instance = new DoubleClickInteractor();  // lives for the process
    return *instance;
}

bool DoubleClickInteractor::IsNear(const InteractionEvent* event, const int reference[2]) const {
    // Each axis is tested alone: with tolerance 1, an offset of (1, 1) is near but (2, 0) is not.
    const long dx = long(ClampEventCoordinate(event->x)) - ClampEventCoordinate(reference[0]);
    const long dy = long(ClampEventCoordinate(event->y)) - ClampEventCoordinate(reference[1]);
    return std::labs(dx) <= tolerance && std::labs(dy) <= tolerance;
}

int DoubleClickInteractor::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) {
        if (code == ResetInteraction) pressedButtons = pendingButtons = 0;
        return 0;
    }
    if (!event || !(code & EV_INPUT) || (code & EV_SECONDCLICK)) return 0;
    const uint32_t buttons = code & (EV_BUTTON1 | EV_BUTTON2 | EV_BUTTON3);
    if (code & EV_PRESS) {
        if (pendingButtons && pendingButtons == buttons) {
            // The flag goes into the event itself; the code parameter is a copy and keeps its old
            // value.
            if (IsNear(event, firstClickPosition))
                event->code |= EV_SECONDCLICK;
            else
                pendingButtons = 0;
        }
        pressedButtons = buttons;
        pressPosition[0] = event->x;
        pressPosition[1] = event->y;
    } else if (code & EV_RELEASE) {
        // A second press too far from the first has cleared pendingButtons, so its release takes
        // the next branch and counts as a new first click.
        if (pendingButtons && pendingButtons == buttons) {
            event->code |= EV_SECONDCLICK;
            if (IsNear(event, pressPosition))
                WindowEventMediator().PostEvent(EventCode::DoubleClickEvent(), reinterpret_cast<intptr_t>(event));
            pendingButtons = 0;
        } else if (pressedButtons && pressedButtons == buttons) {
            if (IsNear(event, pressPosition))
                WindowEventMediator().PostEvent(EventCode::ClickEvent(), reinterpret_cast<intptr_t>(event));
            pendingButtons = buttons;
            firstClickPosition[0] = event->x;
            firstClickPosition[1] = event->y;
        } else {
            pendingButtons = 0;
        }
        pressedButtons = 0;
    } else if ((code & EV_MOTION) && pressedButtons && !IsNear(event, pressPosition)) {
        pressedButtons = pendingButtons = 0;
    }
    return 0;
}
