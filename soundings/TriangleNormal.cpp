/*
 * Crosses two triangle edges whose heights are scaled beforehand, so the unit normal is
 * perpendicular to the exaggerated surface.
 */
#include "soundings/TriangleNormal.h"

#include <cmath>

void TriangleNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3], float zScale)
{
    const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], (p1[2] - p0[2]) * zScale};
    const double b[3] = {p2[0] - p0[0], p2[1] - p0[1], (p2[2] - p0[2]) * zScale};
    // The order b x a sets the sign: (0,0,0), (1,0,0), (0,1,0), counter-clockwise seen from +z,
    // gives (0,0,-1); swapping p1 and p2 flips it.
    const double n[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    normal[0] = static_cast<float>(n[0] / len);
    normal[1] = static_cast<float>(n[1] / len);
    normal[2] = static_cast<float>(n[2] / len);
}
