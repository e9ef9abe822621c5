// WindowFrames: how one 3-D window draws.  A full frame goes into the back
// buffer (each eye in stereo) and is copied to the front; while the view
// rests, progressive steps refine it in the front buffer as long as the
// window holds the scene's high-resolution slot.  Each pass gets the
// window's draw context, and the overlays (the background behind what was
// not drawn, the sub-windows' anchors) go over it.
#ifndef KV_SHELL_WINDOWFRAMES_H
#define KV_SHELL_WINDOWFRAMES_H

#include <functional>

#include "core/DrawContext.h"
#include "core/LabelLayout.h"

class DrawBaseline;
class Scene3D;
class ToglWindow;
class WindowCamera;
class Zb_Widgets;

class WindowFrames {
public:
    // What the frames may read and call of their window.
    struct Window {
        ToglWindow& widget;           // its widget: context, size, cursor
        WindowCamera& camera;         // the view and light drawn from
        const DrawBaseline& baseline;
        Scene3D* const& scene;        // null until the window has one
        Zb_Widgets* const& widgets;   // null until the window runs
        // The sub-windows' anchors, as this kind of window draws them.
        std::function<void()> drawSubWindowAnchors;
        // The window's idle drawing, as this kind of window does it.
        std::function<void()> idle;
    };
    explicit WindowFrames(Window window) : window(std::move(window)) {}

    // Draws a whole frame now (nothing during long work: the next idle tick
    // does) and releases the high-resolution slot.  Changes both buffers.
    void Full();
    // One idle tick: a full frame while the view moves or a redraw is due,
    // else the next progressive steps.  May take or release the slot.
    void Idle();
    // Runs idle ticks until the view is refined to the end; answers whether
    // it got there (not when the view moves or another window holds the
    // slot).
    bool RefineToEnd();
    // A full redraw at the next idle tick.
    void RequestRedraw() { dirty = true; }
    // A new object: the refinement has more to do.
    void RefineAgain() { progressiveDone = false; }

    // Fills the draw context for eye (0 left, 1 right, 2 mono) from the
    // view and the scene, and returns it.
    const DrawContext& Context(int eye);
    // The context a pick draws with: mono, and with no labels (a pick
    // draws none to the screen).
    const DrawContext& PickContext();

    // Whether this display gives quad-buffer stereo; asked once.
    bool StereoAvailable();

private:
    // The stereo flag in effect: stereo is drawn only where the display has it.
    int EffectiveStereo();
    // Draws into buffer from the view (clearing its depth first when
    // asked), and ends that again.
    void BeginView(unsigned buffer, bool clearDepth);
    void EndView();
    // The overlays over each eye of buffer, or over buffer alone in mono.
    void DrawOverlays(unsigned buffer);
    void DrawOverlay(unsigned buffer);

    Window window;
    DrawContext drawContext;
    // Each eye's labels of the frame being drawn: emptied at each full
    // redraw, shared by the progressive steps after it.
    LabelLayout labelLayouts[3];
    // Where the window stands between a full redraw and its progressive
    // steps: the first idle tick after a full redraw only waits, the next
    // clears the depth buffers and starts the steps.
    enum FrameState : int {
        FrameRefining = 0,   // progressive steps are running
        FrameJustDrawn = 1,  // a full redraw has just been drawn
        FrameWaited = -2     // one idle tick has passed since
    };
    FrameState frameState = FrameRefining;
    bool progressiveDone = false;
    bool dirty = false;
    int stereoKnown = -1;  // -1 not asked yet, else 0/1
    bool stereoWarned = false;
};

#endif
