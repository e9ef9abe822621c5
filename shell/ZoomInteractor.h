// ZoomInteractor: zooms a window's view with the middle mouse button while
// gliding the view towards the scene point that was under the pointer at the
// press.  Three zoom interfaces, chosen by the bits of zoomInterface:
//   1  the press zooms in, Shift (at the press or held later) zooms out;
//   2  throttle: moving the pointer up from the press zooms in, down zooms
//      out, within 4 pixels the zoom holds;
//   4  reverse throttle: as 2 with the directions swapped.
// One per 3-D window; the view pose state is in continuous change from the
// press to the release.
#ifndef KV_SHELL_ZOOMINTERACTOR_H
#define KV_SHELL_ZOOMINTERACTOR_H

#include "core/Interactor.h"
#include "shell/ViewCouplings.h"

class PosableStateBase;
class ToglWindow;
class ViewManager;

class ZoomInteractor : public Interactor {
public:
    explicit ZoomInteractor(ViewManager* viewManager);
    // Ends the continuous change of a zoom under way.
    ~ZoomInteractor() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    // Adds the "Zooming Interface" cascade to the script's options menu and
    // links zoomInterface on window's interpreter.
    static void AddMenuOptions(ToglWindow* window);
    // The menu command AddMenuOptions evaluates.
    static const char* MenuCommand();

    // Linked as zoomInterface: bit 1 Shift zooms out, 2 throttle, 4 reverse.
    static int zoomInterface;

    enum Direction { Idle = -2, ZoomIn = -1, Hold = 0, ZoomOut = 1 };

    // The mouse wheel: |steps| zoom steps of one 40 ms unit each, in for
    // positive steps and out for negative, about the view's centre (no
    // glide); the view's scale couplings are suspended meanwhile.  A step
    // in scales the view as the middle-button zoom does in 40 ms (x 1.08);
    // a step out divides by that, so steps in and out cancel.
    void WheelStep(int steps);
    // The scale factor of one zoom unit in a direction (ZoomIn or ZoomOut).
    static double UnitFactor(int direction);

    bool Zooming() const { return direction != Idle; }
    int GetDirection() const { return direction; }
    const float* GetTarget() const { return target; }
    const double* GetPointer() const { return pointer; }
    uint32_t GetSuspendMask() const { return suspendMask; }
    bool ShiftDown() const { return shiftDown != 0; }

protected:
    // The scene point under the window point {x, y, depth}; false when
    // nothing is drawn there.  The view manager unprojects; when that fails
    // the window redraws once and it is tried again.
    virtual bool PointUnder(InteractionEvent* event, double point[3], double out[3]);
    // Half the viewport height (the throttle's centre line), whole pixels.
    virtual int HalfViewportHeight();

private:
    PosableStateBase* ViewPose() const;
    int BeginZoom(InteractionEvent* event);
    void ZoomStep();
    void EndZoom();
    void Throttle(int y);
    int ShiftKey(uint32_t code);

    ViewManager* viewManager;
    double pointer[3] = {0.0, 0.0, -1.0};
    float target[3] = {0.0f, 0.0f, 0.0f};
    unsigned char shiftDown = 0;
    int direction = Idle;
    ViewCouplings couplings;
    uint32_t suspendMask = 0;
};

#endif
