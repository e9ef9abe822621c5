// The lamp-shaped handle; see LampGlyph.h.
#include "shell/LampGlyph.h"

#include <GL/gl.h>
#include <cmath>

namespace {
// The handle was designed with pi to six places; kept so its shape matches.
constexpr double lampPi = 3.141592;
// The y of the lower edge, which is absolute: the size given to the constructor scales the radii
// but not the height.
constexpr float depth = -20.0f;

void Set(float* v, double x, double y, double z) {
    v[0] = static_cast<float>(x);
    v[1] = static_cast<float>(y);
    v[2] = static_cast<float>(z);
}
}  // namespace

// Works in three columns, k = 0 to 2, across the width. In the outer arrays 2k is the lower point
// and 2k + 1 the upper, so walking them in index order gives a valid strip. The inner arc spans
// twice the angle of the outer one: for s = 100 the last column lies at x about 30.9 on the inner
// radius and about 17.5 on the outer radius of 112, so the solid narrows outwards.
LampGlyph::LampGlyph(float s) {
    const double outerSize = 1.12 * s;
    for (int k = 0; k < 3; ++k) {
        const double a = (k - 1) * 0.05 * lampPi;  // about -9, 0, 9 degrees
        const double b = (k - 1) * 0.1 * lampPi;   // about -18, 0, 18 degrees
        Set(outer[2 * k], std::sin(a) * outerSize, depth, std::cos(a) * outerSize);
        Set(outer[2 * k + 1], std::sin(a) * outerSize, 0.0, std::cos(a) * outerSize);
        Set(outerNormal[2 * k], std::sin(a), -0.3, std::cos(a));
        // Not unit length: the window renormalises normals.
        Set(outerNormal[2 * k + 1], std::sin(a) * outerSize, 0.3, std::cos(a) * outerSize);
        Set(innerUpper[k], std::sin(b) * s, 0.0, std::cos(b) * s);
        Set(innerLower[k], std::sin(b) * s, depth, std::cos(b) * s);
    }
}

// Sets normals but no colour or matrix, so the caller's apply.
void LampGlyph::Draw() const {
    glBegin(GL_TRIANGLE_STRIP);  // the outer face
    for (int i = 0; i < 6; ++i) {
        glNormal3fv(outerNormal[i]);
        glVertex3fv(outer[i]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);  // the top
    glNormal3f(0, 1, 0);
    for (int k = 0; k < 3; ++k) {
        glVertex3fv(innerUpper[k]);
        glVertex3fv(outer[2 * k + 1]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);  // the bottom
    glNormal3f(0, -1, 0);
    for (int k = 0; k < 3; ++k) {
        glVertex3fv(innerLower[k]);
        glVertex3fv(outer[2 * k]);
    }
    glEnd();
    // k picks the end column: 0 is the edge at negative x, 2 the one at positive x.
    const struct {
        int k;
        float nx;
    } sides[2] = {{0, -0.7f}, {2, 0.7f}};
    for (const auto& side : sides) {
        glBegin(GL_TRIANGLE_STRIP);
        glNormal3f(side.nx, 0, 0.7f);
        glVertex3fv(innerLower[side.k]);
        glVertex3fv(innerUpper[side.k]);
        glVertex3fv(outer[2 * side.k]);
        glVertex3fv(outer[2 * side.k + 1]);
        glEnd();
    }
}
