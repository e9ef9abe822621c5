// The light's handle: drawing, picking and the trackball drag.
#include "shell/LightDirector.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

#include "core/InputMediator.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/Window3D.h"
#include "shell/ZEB_Light.h"
#include "shell/Zb_Widgets.h"

namespace {
// Rounded to float before it is widened, so it carries only float precision.
const double degreesToRadians = static_cast<double>(static_cast<float>(M_PI) / 180.0f);

// A solid sphere from a GLU quadric (GLUT's solids need a GLUT window).
void SolidSphere(double radius) {
    GLUquadric* q = gluNewQuadric();
    gluSphere(q, radius, 8, 6);
    gluDeleteQuadric(q);
}
}  // namespace

// The window must not be null, as its light is read here. That pointer is kept, so a light given
// to the window later is not picked up.
LightDirector::LightDirector(Window3D* w, float x, float y, float z)
    : Interactor(1), Pickable(PickOnButton(1, PickPress)), window(w), light(w->GetLight()), centre{x, y, z} {}

// Bit 1 of flags is visibility; bit 2 marks a drag and is left alone here.
void LightDirector::SetVisible(bool on) { flags = on ? (flags | 1) : (flags & ~1); }

void LightDirector::Draw(bool picking) {
    if (!IsVisible() || !light || !window) return;
    // A pick must not save the projection: DrawForPick has multiplied the saved one into the
    // current matrix, and storing that product would spoil the next pick and the drag.
    if (!picking) glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glColor3f(0.7f, 0.7f, 0.7f);
    const float* l = light->Direction();
    const double lx = l[0], ly = l[1], lz = l[2];
    glLineWidth(2.0f);
    glMatrixMode(GL_MODELVIEW);
    const float* angles = window->GetViewState()->GetAngles(PoseCurrentOrientation);
    // The order matters: pitch swings the centre about the overlay's origin, while heading,
    // applied after the translation, only spins the handle in place. HandleEvent relies on this
    // when it projects the centre with pitch alone.
    glRotatef(angles[0], 1, 0, 0);
    glTranslatef(centre[0], centre[1], centre[2]);
    glRotatef(angles[1], 0, 1, 0);
    glPushMatrix();
    // These two steps take the light's (x, y, z) to (x, z, -y). The rod reaches the same axes by
    // swapping y and z in its end point under the z mirror below, so change both together.
    glRotatef(90, 1, 0, 0);
    glScalef(1, -1, -1);
    // Re-placed in this frame, the light shades the sphere from its
    // direction as the view sees it.
    light->Apply();
    glPopMatrix();
    glScalef(1, 1, -1);
    SolidSphere(bigRadius);
    const double d = std::sqrt(lx * lx + ly * ly + lz * lz);
    // A zero direction has no rod to draw and would divide by zero.
    if (d > 0) {
        const double end[3] = {lx * rodLength / d, lz * rodLength / d, ly * rodLength / d};
        glColor3f(2.4f, 2.4f, 1.8f);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3dv(end);
        glEnd();
        glTranslated(end[0], end[1], end[2]);
        SolidSphere(smallRadius);
    }
}

void LightDirector::DrawForPick(const DrawContext& context) {
    Window3D* w = dynamic_cast<Window3D*>(context.host);
    // The switch itself decides, so that turning it on makes the handle
    // pickable before the next redraw has shown it.
    if (!w || w != window || Zb_Widgets::Lighting != 1 || !w->GetScene() || !w->GetScene()->Widgets().Shown())
        return;
    SetVisible(true);
    glMatrixMode(GL_PROJECTION);
    // Multiplied onto the caller's matrix rather than loaded, so what the caller set there stays
    // in force. Before the first normal draw the saved projection is the identity.
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Draw(true);
}

bool LightDirector::Picked(int, InteractionEvent* event, const uint32_t*, int) {
    Window3D* w = event ? Window3D::FromToglWindow(ToglWindow::Of(event)) : nullptr;
    if (!w) return false;
    flags |= 2;
    w->Mediator().Add(this, -1);
    return true;
}

void LightDirector::Detached(InputMediator*) { flags &= ~2; }

// Inside the unit circle the point is lifted onto a flattened dome 0.3 high; outside it the lift
// is 0. The vector is then turned about x by 90 degrees less the pitch, and about z by minus the
// heading. With a, b, pitch and heading all 0 the result is (0, -0.3, 0), so the length is not
// normalised.
void LightDirector::TrackballDirection(double a, double b, double pitch, double heading, float out[3]) {
    double c = a * a + b * b < 1.0 ? 0.3 * std::sqrt(1.0 - a * a - b * b) : 0.0;
    double t = (90.0 - pitch) * degreesToRadians;
    double b2 = b * std::cos(t) - c * std::sin(t);
    double c2 = b * std::sin(t) + c * std::cos(t);
    double u = -heading * degreesToRadians;
    double a2 = a * std::cos(u) - b2 * std::sin(u);
    double b3 = a * std::sin(u) + b2 * std::cos(u);
    out[0] = static_cast<float>(a2);
    out[1] = static_cast<float>(b3);
    out[2] = static_cast<float>(c2);
}

int LightDirector::HandleEvent(uint32_t code, InteractionEvent* event) {
    // Tested before the null check, so a reset ends the drag even without an event.
    if (code & EV_APPLICATION) return code == ResetInteraction ? -1 : 0;
    if (!event) return 0;
    if ((code & EV_INPUT) && (code & EV_BUTTON1)) return (code & EV_RELEASE) ? -1 : 0;
    if (!(code & EV_MOTION)) return 0;
    Window3D* w = Window3D::FromToglWindow(ToglWindow::Of(event));
    if (!w || !light) return 0;
    const float* angles = w->GetViewState()->GetAngles(PoseCurrentOrientation);
    const double pitch = angles[0], heading = angles[1];
    // The centre as drawn: turned by the view's pitch about x first.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    double modelview[16];
    // The matrix stack serves only to build the pitch rotation; the pop restores what was there.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotated(pitch, 1, 0, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    double winX = 0, winY = 0, winZ = 0;
    if (gluProject(centre[0], centre[1], centre[2], modelview, projection, viewport, &winX, &winY, &winZ) != GL_TRUE)
        return 1;
    // One trackball unit is a third of the shorter side: in a 900 by 600 viewport r is 200, and a
    // pointer 100 pixels right of the centre gives a = 0.5.
    double r = std::min(viewport[2], viewport[3]) / 3.0;
    if (r <= 0) return 1;
    double a = (event->x - winX) / r;
    // Window y grows downwards and GL's upwards, hence the flip by the viewport height.
    double b = ((viewport[3] - event->y) - winY) / r;
    float direction[3];
    TrackballDirection(a, b, pitch, heading, direction);
    light->GetPosableState()->SetPositionVector(direction, PoseCurrentPosition);
    return 1;
}
