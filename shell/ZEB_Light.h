// ZEB_Light: a window's one directional light.  Its direction is a pose
// state named "Light" below the window's view state, so it can be set by
// name, recorded and coupled like any pose.
#ifndef KV_SHELL_ZEB_LIGHT_H
#define KV_SHELL_ZEB_LIGHT_H

#include "pose/PosableStateUser.h"

class TranslatableState;

class ZEB_Light : public PosableStateUser {
public:
    // parent: the window's view state, below whose node the light is named.
    explicit ZEB_Light(PosableStateBase* parent);
    ~ZEB_Light() override = default;

    // Once per window: light 0's colours and switches.
    void Setup();
    // After the view transform: light 0 points along the Current position.
    void Apply();
    // Any change of the direction redraws every window at once.
    void StateChanged(PosableStateBase* changed, PoseMask mask) override;

    // The current direction (Current position of the pose state).
    const float* Direction();

private:
    float position[4] = {1.0f, 1.0f, 1.0f, 0.0f};
};

#endif
