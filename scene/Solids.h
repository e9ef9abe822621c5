// Solids: the simple closed bodies that vehicles, instruments and the arm
// are built from, drawn with GLU quadrics or our own immediate-mode
// geometry.  GLUT's solids read GLUT's current window, which does not exist
// inside an OpenGL widget of ours, so none of these goes through GLUT.
#ifndef KV_SCENE_SOLIDS_H
#define KV_SCENE_SOLIDS_H

namespace Solids {

// A sphere of radius r about the origin, smooth normals.
void Sphere(double radius, int slices, int stacks);
// A cube of edge length edge about the origin, flat normals.
void Cube(double edge);
// The instrument cone: rim of radius 2 at z = -1, apex at (0, 0, 1); 5 sides
// when detail > 0.1, else 30.
void Cone(float detail);
// The instrument cylinder of radius r from z = -r to z = r with a top cap;
// 5 sides when detail > 0.1, else 30.
void Cylinder(double radius, float detail);
// A capped cylinder of 12 sides along +x from 0 to length (arm parts).
void CylinderAlongX(double radius, double length);
// A box with x from 0 to c, y from -b to b, z from -a to a (arm parts).
void BoxAlongX(double a, double b, double c);

}  // namespace Solids

#endif
