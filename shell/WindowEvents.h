// WindowEvents: what a 3-D window does with the events that reach it:
// notices turned into redraws and view reports, idle ticks into
// progressive drawing, keys into commands, the right button into a menu.
#ifndef KV_SHELL_WINDOWEVENTS_H
#define KV_SHELL_WINDOWEVENTS_H

#include <cstdint>

class Window3D;
struct InteractionEvent;

class WindowEvents {
public:
    explicit WindowEvents(Window3D& window) : window(window) {}

    // Handles one event for the window; answers 1 when it was taken here,
    // else what the widget's own handling answers.  May redraw the window,
    // mark it dirty, change its view or post a menu.
    int Handle(uint32_t code, InteractionEvent* event);

private:
    // A notice posted to the application; answers as Handle.
    int Notice(uint32_t code, InteractionEvent* event);
    // One of the window's keys; answers 1 when the key is one of them,
    // else -1 (not taken).
    int Key(uint32_t code, InteractionEvent* event);

    Window3D& window;
};

#endif
