// ViewNudger: flies a window's view with the cursor and keypad keys while a
// key is held.  Home, Up, Prior move along the view's own y axis forwards
// (Home and Prior also left and right), End, Down, Next backwards, Left and
// Right sideways, Clear along the third axis (down with Shift); with Shift
// the keys turn the view instead (pitch and heading); Control makes every
// step 20 times larger; '{' and '}' lower and raise the perspective scale
// (1 to 20).  One per 3-D window; the view pose state is in continuous
// change while a key is held.
#ifndef KV_SHELL_VIEWNUDGER_H
#define KV_SHELL_VIEWNUDGER_H

#include "core/Interactor.h"
#include "shell/ViewCouplings.h"

class PosableStateBase;
class ViewManager;

class ViewNudger : public Interactor {
public:
    explicit ViewNudger(ViewManager* viewManager);
    // Ends the continuous change of a key held.
    ~ViewNudger() override;

    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    static constexpr long NoKey = 0xFF00;

    long ActiveKey() const { return activeKey; }
    bool Shift() const { return shift != 0; }
    bool Fast() const { return fast != 0; }

    // The move of one step r for key (x, y, z in the view's axes); false
    // for a key that does not move.
    static bool KeyVector(long key, bool shift, float r, float out[3]);
    // The view's axes in scene terms: v turned by Ry(roll) Rx(pitch)
    // Rz(heading), composed as successive OpenGL rotations and applied to
    // (v, 1) row by row as the program reads a matrix.
    static void IntoViewAxes(const float angles[3], const float v[3], float out[3]);

private:
    PosableStateBase* ViewPose() const;
    int KeyDown(long key, intptr_t state);
    void KeyReleased();
    void NudgeStep();

    ViewManager* viewManager;
    long activeKey = NoKey;
    unsigned char shift = 0;
    unsigned char fast = 0;
    // The last key pressed was Control: a nudge key right after it is fast
    // whatever its state word says (a caller that sends none).
    bool controlLast = false;
    ViewCouplings couplings;
};

#endif
