// The glyph solids; see Glyph.h.
#include "geodata/Glyph.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <initializer_list>

#include "core/PackedNormal.h"
#include "geodata/FaceNormal.h"

namespace {
// Draws small solids round the origin with immediate-mode OpenGL calls. The cones and cylinders
// fill rings of 30 positions when they are constructed, and their Draw methods walk those rings
// with a step of 1, or of 6 for coarse detail. SharedGlyph hands out one fixed set of solids,
// built without any GL call; drawing them needs a current context.
constexpr double kPi = 3.14159265358979323846;
constexpr int kRim = 30;
}  // namespace

// ---- cones ----

Cone::Cone() : Cone(-1.0f) {}

// x takes the sine, so rim vertex k stands k * 12 degrees round from +y: k = 0 gives (0, 2, rimZ)
// and k = 15 gives (0, -2, rimZ).
Cone::Cone(float rimZ) : apex{0.0f, 0.0f, -rimZ} {
    for (int k = 0; k < kRim; ++k) {
        const double a = k * 12.0 * kPi / 180.0;
        rim[k][0] = float(2.0 * std::sin(a));
        rim[k][1] = float(2.0 * std::cos(a));
        rim[k][2] = rimZ;
    }
    // A second pass, because a side needs the vertex after its own; the modulo lets side 29 join
    // rim vertices 29 and 0.
    for (int k = 0; k < kRim; ++k) {
        float n[3];
        FaceNormal(apex, rim[k], rim[(k + 1) % kRim], n, 1.0f);
        PackNormal(n, normals[k]);
    }
}

void Cone::Draw(float detail) const {
    // Coarse drawing takes k = 0, 6, 12, 18 and 24, so five sides stand for the 30.
    const int step = Coarse(detail) ? 6 : 1;
    glShadeModel(GL_FLAT);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3fv(apex);
    for (int k = 0; k < kRim; k += step) {
        glNormal3sv(normals[k]);
        glVertex3fv(rim[k]);
    }
    glNormal3sv(normals[0]);
    glVertex3fv(rim[0]);
    glEnd();
}

InvertedCone::InvertedCone() : Cone(1.0f) {}

// ---- cube ----

Cube::Cube(float halfSize) : h(halfSize) {}

void Cube::Draw(float) const {
    const float P[8][3] = {{-h, -h, h}, {-h, -h, -h}, {-h, h, h}, {-h, h, -h},
                           {h, h, h},   {h, h, -h},   {h, -h, h}, {h, -h, -h}};
    glShadeModel(GL_FLAT);
    glBegin(GL_QUAD_STRIP);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glVertex3fv(P[0]);
    glVertex3fv(P[1]);
    glVertex3fv(P[2]);
    glVertex3fv(P[3]);
    // Flat shading colours a quad of a strip by its last vertex, so a side's normal must be set
    // before its closing pair, here P[4] and P[5] for the side y = h.
    glNormal3f(0.0f, 1.0f, 0.0f);
    glVertex3fv(P[4]);
    glVertex3fv(P[5]);
    glNormal3f(1.0f, 0.0f, 0.0f);
    glVertex3fv(P[6]);
    glVertex3fv(P[7]);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glVertex3fv(P[0]);
    glVertex3fv(P[1]);
    glEnd();
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3fv(P[0]);
    glVertex3fv(P[2]);
    glVertex3fv(P[4]);
    glVertex3fv(P[6]);
    glEnd();
}

// ---- cylinder ----

Cylinder::Cylinder(float radius) : r(radius) {
    for (int k = 0; k < kRim; ++k) {
        const double a = double(k) / kRim * 2.0 * kPi;
        const float s = float(std::sin(a)), c = float(std::cos(a));
        bottom[k][0] = top[k][0] = r * s;
        bottom[k][1] = top[k][1] = r * c;
        bottom[k][2] = -r;
        top[k][2] = r;
        const float n[3] = {s, c, 0.0f};
        PackNormal(n, normals[k]);
    }
}

void Cylinder::Draw(float detail) const {
    const int step = Coarse(detail) ? 6 : 1;
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k < kRim; k += step) {
        glNormal3sv(normals[k]);
        glVertex3fv(bottom[k]);
        glVertex3fv(top[k]);
    }
    glNormal3sv(normals[0]);
    glVertex3fv(bottom[0]);
    glNormal3sv(normals[0]);
    glVertex3fv(top[0]);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, r);
    // The cap uses the wall's own step, so that its edge still meets the wall's top vertices in
    // coarse drawing.
    for (int k = 0; k < kRim; k += step) glVertex3fv(top[k]);
    glVertex3fv(top[0]);
    glEnd();
}

// ---- double pyramid ----

void DoublePyramid::Draw(float) const {
    static const float A[3] = {-1.3f, -1.3f, 0.0f}, B[3] = {-1.3f, 1.3f, 0.0f},
                       C[3] = {1.3f, 1.3f, 0.0f}, D[3] = {1.3f, -1.3f, 0.0f};
    glShadeModel(GL_FLAT);
    // Both halves share the base corners; side flips the apex height and the normals' z. The first
    // normal serves the triangle that B closes, and each later one the triangle closed by the
    // corner after it.
    for (float side : {1.0f, -1.0f}) {
        const float nz = 0.8f * side;
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(-0.6f, 0.0f, nz);
        glVertex3f(0.0f, 0.0f, 1.69f * side);
        glVertex3fv(A);
        glVertex3fv(B);
        glNormal3f(0.0f, 0.6f, nz);
        glVertex3fv(C);
        glNormal3f(0.6f, 0.0f, nz);
        glVertex3fv(D);
        glNormal3f(0.0f, -0.6f, nz);
        glVertex3fv(A);
        glEnd();
    }
}

// ---- sphere ----

void SphereGlyph::Draw(float detail) const {
    // One quadric for every sphere; it holds only drawing options, so it
    // can be made before any GL context and used in every one.
    static GLUquadric* quadric = gluNewQuadric();
    if (!quadric) return;
    glShadeModel(GL_SMOOTH);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    if (Coarse(detail)) gluSphere(quadric, r, 5, 6);
    else gluSphere(quadric, r, 20, 18);
}

// ---- the shared set ----

const Glyph* SharedGlyph(int index) {
    // All nine are built on the first call. The table's order is the index callers use, and the
    // solids stay owned here, so callers must not delete them.
    static const Cone cone;
    static const Cube cube(1.3f);
    static const Cylinder cylinder(1.4f);
    static const DoublePyramid diamond;
    static const InvertedCone inverted;
    static const SphereGlyph sphere(1.5f);
    static const Cube unitCube(1.0f);
    static const Cylinder unitCylinder(1.0f);
    static const SphereGlyph unitSphere(1.0f);
    static const Glyph* const table[SharedGlyphCount] = {&cone,     &cube,     &cylinder,     &diamond,   &inverted,
                                                         &sphere,   &unitCube, &unitCylinder, &unitSphere};
    if (index < 0 || index >= SharedGlyphCount) return nullptr;
    return table[index];
}
