// The directional light of a window, posed through its "Light" state.
#include "shell/ZEB_Light.h"

#include <GL/gl.h>

#include "core/InputMediator.h"
#include "pose/DottedAddress.h"
#include "pose/TranslatableState.h"

// Holds light 0's direction in a pose state and passes it to GL. The constructor hangs the state's
// address below the parent's, when both exist, and sets Current and Home alike to (1, 1, 1). Apply
// sends the Current position, and a change of the state posts a scene event.
ZEB_Light::ZEB_Light(PosableStateBase* parent) {
    TranslatableState* light = new TranslatableState(this, "Light");
    state = light;
    if (parent && parent->GetAddress() && light->GetAddress())
        parent->GetAddress()->AddChild(light->GetAddress());
    light->SetPosition(1.0f, 1.0f, 1.0f, PoseCurrentPosition);
    light->SetPosition(1.0f, 1.0f, 1.0f, PoseHome | PosePosition);
}

void ZEB_Light::Setup() {
    static const GLfloat none[4] = {0, 0, 0, 0};
    static const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 0.0f};
    static const GLfloat ambient[4] = {0.15f, 0.15f, 0.15f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

const float* ZEB_Light::Direction() {
    const float* p = state->GetPosition(PoseCurrentPosition);
    position[0] = p[0];
    position[1] = p[1];
    position[2] = p[2];
    // A w of 0 makes GL treat the light as directional, so only the ratio of x, y and z counts:
    // (1, 1, 1) and (2, 2, 2) light alike.
    position[3] = 0.0f;
    return position;
}

void ZEB_Light::Apply() { glLightfv(GL_LIGHT0, GL_POSITION, Direction()); }

void ZEB_Light::StateChanged(PosableStateBase*, PoseMask) {
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}
