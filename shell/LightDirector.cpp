// The light's handle: drawing, picking and the trackball drag.
#include "shell/LightDirector.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

#include "core/InputMediator.h"
#include "scene/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/Window3D.h"
#include "shell/ZEB_Light.h"

namespace {
const double degreesToRadians = static_cast<double>(static_cast<float>(M_PI) / 180.0f);

// A solid sphere from a GLU quadric (GLUT's solids need a GLUT window).
void SolidSphere(double radius) {
    GLUquadric* q = gluNewQuadric();
    gluSphere(q, radius, 8, 6);
    gluDeleteQuadric(q);
}
}  // namespace

LightDirector::LightDirector(Window3D* w, float x, float y, float z)
    : Interactor(1), Pickable(0x2), window(w), light(w->GetLight()), centre{x, y, z} {}

void LightDirector::SetVisible(bool on) { flags = on ? (flags | 1) : (flags & ~1); }

void LightDirector::OverlayProjection(Window3D* w) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w->GetWidth(), 0, w->GetHeight(), -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    centre[0] = static_cast<float>(w->GetWidth() - 70);
    centre[1] = 70.0f;
}

void LightDirector::Draw(Window3D* w) {
    if (!IsVisible() || !light) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    OverlayProjection(w);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // In front of the scene without clearing its depth: the background of a
    // progressive step is painted where the depth buffer still says "far".
    glDepthRange(0.0, 0.001);
    glColor3f(0.7f, 0.7f, 0.7f);
    const float* l = light->Direction();
    float lx = l[0], ly = l[1], lz = l[2];
    glLineWidth(2.0f);
    glShadeModel(GL_SMOOTH);
    glPushMatrix();
    const float* angles = w->GetViewState()->GetAngles(PoseCurrentOrientation);
    glRotatef(angles[0], 1, 0, 0);
    glTranslatef(centre[0], centre[1], centre[2]);
    glRotatef(angles[1], 0, 1, 0);
    glPushMatrix();
    glRotatef(90, 1, 0, 0);
    glScalef(1, -1, -1);
    light->Apply();
    glPopMatrix();
    glScalef(1, 1, -1);
    SolidSphere(bigRadius);
    double d = std::sqrt(double(lx) * lx + double(ly) * ly + double(lz) * lz);
    if (d > 0) {
        double end[3] = {lx * rodLength / d, lz * rodLength / d, ly * rodLength / d};
        glColor3f(2.4f, 2.4f, 1.8f);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3dv(end);
        glEnd();
        glTranslated(end[0], end[1], end[2]);
        SolidSphere(smallRadius);
    }
    glPopMatrix();
    glLineWidth(1.0f);
    glDepthRange(0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void LightDirector::DrawForPick(const DrawContext& context) {
    Window3D* w = dynamic_cast<Window3D*>(context.host);
    if (!w || w != window || !IsVisible() || !w->GetScene() || w->GetScene()->WidgetsVisible() <= 0) return;
    Draw(w);
}

bool LightDirector::Picked(int, InteractionEvent* event, const uint32_t*, int) {
    Window3D* w = event ? Window3D::FromToglWindow(ToglWindow::Of(event)) : nullptr;
    if (!w) return false;
    flags |= 2;
    w->Mediator().Add(this, -1);
    return true;
}

void LightDirector::Detached(InputMediator*) { flags &= ~2; }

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
    if (code & EV_APPLICATION) return code == ResetInteraction ? -1 : 0;
    if (!event) return 0;
    if ((code & EV_INPUT) && (code & EV_BUTTON1)) return (code & EV_RELEASE) ? -1 : 0;
    if (!(code & EV_MOTION)) return 0;
    Window3D* w = Window3D::FromToglWindow(ToglWindow::Of(event));
    if (!w || !light) return 0;
    const float* angles = w->GetViewState()->GetAngles(PoseCurrentOrientation);
    double pitch = angles[0], heading = angles[1];
    GLint viewport[4] = {0, 0, w->GetWidth(), w->GetHeight()};
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double winX = centre[0], winY = centre[1], winZ = 0;
    gluProject(centre[0], centre[1], centre[2], modelview, projection, viewport, &winX, &winY, &winZ);
    double r = std::min(viewport[2], viewport[3]) / 3.0;
    if (r <= 0) return 1;
    double a = (event->x - winX) / r;
    double b = ((viewport[3] - event->y) - winY) / r;
    float direction[3];
    TrackballDirection(a, b, pitch, heading, direction);
    light->GetPosableState()->SetPositionVector(direction, PoseCurrentPosition);
    return 1;
}
