// WindowPicking: how a pick runs in one 3-D window: the window's GL made
// current, the pick region's transform, the draw context the pick draws
// with, which anchors and information take part, and locking the view to
// what was picked.
#ifndef KV_SHELL_WINDOWPICKING_H
#define KV_SHELL_WINDOWPICKING_H

#include <cstdint>

class Pickable;
class Scene3D;
class ToglWindow;
class WindowCamera;
class WindowFrames;
class WindowSubwindows;
struct DrawContext;

class WindowPicking {
public:
    // What the picking may read and call of its window.
    struct Window {
        ToglWindow& widget;          // its widget and GL context
        WindowCamera& camera;        // the view picked through
        WindowFrames& frames;        // the draw context
        WindowSubwindows& subwindows;
        Scene3D* const& scene;       // null until the window has one
    };
    explicit WindowPicking(Window window) : window(window) {}

    // Makes the window's GL current; false when it has no widget or the
    // widget cannot be made current.
    bool MakeCurrent();
    // Starts the view's pick transform; false without a view.
    bool BeginTransform();
    // Ends the pick transform and drops the matrices cached during it.
    void EndTransform();
    // The window's draw context for a pick: mono, and with no labels.
    const DrawContext& Context();
    // Locks the view to the picked object; anything else is left alone.
    void LockViewTo(Pickable* picked);
    // Readies a pick of this kind: 2 (anchors) flips the pick parity and
    // marks this window's sub-window anchors, 1 clears the scene's object
    // information.
    void Prepare(intptr_t kind);

private:
    Window window;
};

#endif
