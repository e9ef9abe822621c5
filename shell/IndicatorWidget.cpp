// The direction indicator; see IndicatorWidget.h.
#include "shell/IndicatorWidget.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

#include "scene/FrameGovernor.h"

namespace {
const double degreesToRadians = static_cast<double>(static_cast<float>(M_PI) / 180.0f);

// A closed cone along +z from a GLU quadric (GLUT's solids need a GLUT window).
void SolidCone(double base, double height, int slices, int stacks) {
    GLUquadric* q = gluNewQuadric();
    gluCylinder(q, base, 0.0, height, slices, stacks);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0.0, base, slices, 1);
    gluDeleteQuadric(q);
}
}  // namespace

IndicatorWidget::IndicatorWidget(float x, float y, float z, float rx, float ry, float rz, float r)
    : position{x, y, z}, rotation{rx, ry, rz}, radius(r), lamp(r) {
    for (int i = 0; i <= 72; ++i) {
        // Odd points lie half a step back, so the strip zig-zags.
        double a = (i % 2 == 0 ? i * 5.0 : i * 5.0 - 2.5) * degreesToRadians;
        ring[i][0] = static_cast<float>(std::sin(a) * radius);
        ring[i][1] = 0.0f;
        ring[i][2] = static_cast<float>(std::cos(a) * radius);
        ringNormal[i][0] = static_cast<float>(std::sin(a));
        ringNormal[i][1] = 0.0f;
        ringNormal[i][2] = static_cast<float>(std::cos(a));
    }
}

void IndicatorWidget::SetPickNames(uint16_t a, uint16_t b) {
    names[0] = a;
    names[1] = b;
}

float IndicatorWidget::PitchBy(float dy) {
    pitch = pitch - 0.5f * dy;
    if (pitch < -30.0f) pitch = -30.0f;
    if (pitch > 90.0f) pitch = 90.0f;
    return pitch;
}

float IndicatorWidget::AdvanceHeading() { return AdvanceHeadingBy(FrameGovernor::IdleInterval()); }

float IndicatorWidget::AdvanceHeadingBy(int t) {
    const float turned = heading + t * rateFactor * rate * 0.0025f;
    // The view follows this heading: one that is not a finite number would
    // spoil it, so the heading stays.
    if (std::isfinite(turned)) heading = WrapHeading(turned);
    return heading;
}

float IndicatorWidget::WrapHeading(float h) {
    // 360 taken off while above 360 and added while below -360, in one step:
    // a heading of, say, 1e30 degrees (a view turned so by command) would
    // never leave a loop that subtracts, since 1e30 - 360 is 1e30.
    if (h > 360.0f) {
        h = std::fmod(h, 360.0f);
        if (h == 0.0f) h = 360.0f;
    } else if (h < -360.0f) {
        h = std::fmod(h, 360.0f);
        if (h == 0.0f) h = -360.0f;
    }
    return h;
}

// The band that takes presses on the ring: the strip made taller, and a flat
// annulus across it, so that the band seen edge-on or face-on is wide
// enough to hit.  Drawn only into a pick.
void IndicatorWidget::DrawRingHitBand() const {
    const float margin = RingHitMargin * radius;
    const float inner = (radius - margin) / radius, outer = (radius + margin) / radius;
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= 72; ++i) {
        glVertex3f(ring[i][0], ring[i][1] + 20.0f + margin, ring[i][2]);
        glVertex3f(ring[i][0], ring[i][1] - margin, ring[i][2]);
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= 72; ++i) {
        glVertex3f(ring[i][0] * outer, 10.0f, ring[i][2] * outer);
        glVertex3f(ring[i][0] * inner, 10.0f, ring[i][2] * inner);
    }
    glEnd();
}

void IndicatorWidget::Draw(bool picking) const {
    glInitNames();
    glPushName(names[0]);
    glPushName(names[1]);
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(rotation[2], 0, 0, 1);
    glRotatef(rotation[1], 0, 1, 0);
    glRotatef(rotation[0], 1, 0, 0);

    glPushName(2);
    glPushMatrix();
    glRotatef(rate, 0, 1, 0);
    glRotatef(180, 0, 0, 1);
    glColor3ubv(highlighted ? highlightColour : normalColour);
    lamp.Draw();
    glPopMatrix();
    glPopName();

    glPushName(3);
    glColor3f(0.85f, 0.85f, 1.0f);
    glPushMatrix();
    glRotatef(90, 1, 0, 0);
    SolidCone(17.0, 50.0, 12, 2);
    glPopMatrix();
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= 72; ++i) {
        if (i % 2 == 0)
            glColor3f(0.95f, 0.95f, 0.7f);
        else
            glColor3f(0.65f, 0.65f, 0.6f);
        glNormal3fv(ringNormal[i]);
        glVertex3f(ring[i][0], ring[i][1] + 20.0f, ring[i][2]);
        glVertex3fv(ring[i]);
    }
    glEnd();
    if (picking) DrawRingHitBand();
    glPopName();
}
