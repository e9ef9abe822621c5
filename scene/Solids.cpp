// The bodies of the marker objects; see Solids.h.
#include "scene/Solids.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// One quadric for every body, made on first use (on the drawing thread).
GLUquadric* Quadric() {
    static GLUquadric* quadric = gluNewQuadric();
    return quadric;
}

int SidesOf(float detail) { return detail > 0.1f ? 5 : 30; }

}  // namespace

namespace Solids {

void Sphere(double radius, int slices, int stacks) {
    GLUquadric* q = Quadric();
    if (!q) return;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, radius, slices, stacks);
}

void Cube(double edge) {
    // The box starts at x = 0: move back half an edge so the cube is centred.
    glPushMatrix();
    glTranslated(-edge / 2.0, 0, 0);
    BoxAlongX(edge / 2.0, edge / 2.0, edge);
    glPopMatrix();
}

void Cone(float detail) {
    GLUquadric* q = Quadric();
    if (!q) return;
    gluQuadricNormals(q, GLU_FLAT);
    glPushMatrix();
    glTranslated(0, 0, -1);
    gluCylinder(q, 2.0, 0.0, 2.0, SidesOf(detail), 1);
    glPopMatrix();
}

void Cylinder(double radius, float detail) {
    GLUquadric* q = Quadric();
    if (!q) return;
    gluQuadricNormals(q, GLU_SMOOTH);
    glPushMatrix();
    glTranslated(0, 0, -radius);
    gluCylinder(q, radius, radius, 2.0 * radius, SidesOf(detail), 1);
    glTranslated(0, 0, 2.0 * radius);
    gluDisk(q, 0.0, radius, SidesOf(detail), 1);
    glPopMatrix();
}

void CylinderAlongX(double radius, double length) {
    GLUquadric* q = Quadric();
    if (!q) return;
    gluQuadricNormals(q, GLU_SMOOTH);
    glPushMatrix();
    glRotated(90, 0, 1, 0);  // +z of the quadric becomes +x
    gluCylinder(q, radius, radius, length, 12, 1);
    glPushMatrix();
    glRotated(180, 1, 0, 0);  // the start cap faces -x
    gluDisk(q, 0.0, radius, 12, 1);
    glPopMatrix();
    glTranslated(0, 0, length);
    gluDisk(q, 0.0, radius, 12, 1);
    glPopMatrix();
}

void BoxAlongX(double a, double b, double c) {
    const double x0 = 0, x1 = c, y0 = -b, y1 = b, z0 = -a, z1 = a;
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(x0, y0, z1); glVertex3d(x1, y0, z1); glVertex3d(x1, y1, z1); glVertex3d(x0, y1, z1);
    glNormal3d(0, 0, -1);
    glVertex3d(x0, y0, z0); glVertex3d(x0, y1, z0); glVertex3d(x1, y1, z0); glVertex3d(x1, y0, z0);
    glNormal3d(0, 1, 0);
    glVertex3d(x0, y1, z0); glVertex3d(x0, y1, z1); glVertex3d(x1, y1, z1); glVertex3d(x1, y1, z0);
    glNormal3d(0, -1, 0);
    glVertex3d(x0, y0, z0); glVertex3d(x1, y0, z0); glVertex3d(x1, y0, z1); glVertex3d(x0, y0, z1);
    glNormal3d(1, 0, 0);
    glVertex3d(x1, y0, z0); glVertex3d(x1, y1, z0); glVertex3d(x1, y1, z1); glVertex3d(x1, y0, z1);
    glNormal3d(-1, 0, 0);
    glVertex3d(x0, y0, z0); glVertex3d(x0, y0, z1); glVertex3d(x0, y1, z1); glVertex3d(x0, y1, z0);
    glEnd();
}

}  // namespace Solids
