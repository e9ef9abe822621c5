// WindowEvents: what a 3-D window does with the events that reach it:
// notices turned into redraws and view reports, idle ticks into
// progressive drawing, keys into commands, the right button into a menu.
#ifndef KV_SHELL_WINDOWEVENTS_H
#define KV_SHELL_WINDOWEVENTS_H

#include <cstdint>
#include <functional>

#include "pose/PoseInfo.h"

class Object;
class Scene3D;
class ToglWindow;
class WindowCamera;
class WindowFrames;
class Zb_Widgets;
struct InteractionEvent;

class WindowEvents {
public:
    // What the events may read and call of their window.
    struct Window {
        ToglWindow& widget;           // the events every widget handles, its name
        WindowCamera& camera;         // the view and its pose state
        WindowFrames& frames;         // redraws and stereo
        Scene3D* const& scene;        // null until the window has one
        Zb_Widgets* const& widgets;   // null until the window runs
        // The window's idle drawing and menu, as this kind of window does them.
        std::function<void()> idle;
        std::function<void(int x, int y)> postMenu;
        // Frames the view on the whole scene; false when there is nothing.
        std::function<bool()> frame;
        // The point under the event's pointer (see Window3D).
        std::function<bool(InteractionEvent* event, double point[3])> pointUnderPointer;
    };
    explicit WindowEvents(Window window) : window(std::move(window)) {}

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
    // Tells the script where the view now stands (the components in mask
    // changed), and drops the view's focus when its scale did.
    void ReportViewChange(PoseMask mask);

    Window window;
};

#endif
