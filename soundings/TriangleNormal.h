// TriangleNormal: the unit normal of a triangle whose heights are exaggerated.
#ifndef KV_SOUNDINGS_TRIANGLENORMAL_H
#define KV_SOUNDINGS_TRIANGLENORMAL_H

// Writes to normal the unit vector of (p2 - p0) x (p1 - p0), with the z
// differences multiplied by zScale.  A degenerate triangle gives non-finite
// components (the length is not tested).
void TriangleNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3], float zScale);

#endif
