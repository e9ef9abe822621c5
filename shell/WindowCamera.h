// WindowCamera: a 3-D window's camera and light, the view pose it looks
// from and the light direction it shades with, and the view geometry that
// objects read from them.
#ifndef KV_SHELL_WINDOWCAMERA_H
#define KV_SHELL_WINDOWCAMERA_H

#include "core/DrawContext.h"

class ViewHost;
class ViewManager;
class WindowPoseState;
class ZEB_Light;

class WindowCamera {
public:
    WindowCamera() = default;
    WindowCamera(const WindowCamera&) = delete;
    WindowCamera& operator=(const WindowCamera&) = delete;
    // Deletes the light, then the view manager.
    ~WindowCamera();

    // Makes the view manager over the window's size and stereo flags and
    // takes its view state; once, from the window's constructor.
    void Open(int* width, int* height, ViewHost* host, int* stereo, int* sideBySide);
    // Makes the light on the view state and names the perspective, the
    // object lock and the parent coupling below the view's address.  Does
    // nothing when the light is there already; answers whether it was made.
    bool AddLight();
    // Takes the view manager's view state afresh (it swaps it on a coupling).
    void RebindViewState();

    ViewManager* View() const { return view; }
    WindowPoseState* State() const { return state; }
    ZEB_Light* Light() const { return light; }

    // Fills v from the view manager; false until it has its corner rays.
    bool Geometry(ViewGeometry& v) const;

private:
    ViewManager* view = nullptr;
    WindowPoseState* state = nullptr;
    ZEB_Light* light = nullptr;
};

#endif
