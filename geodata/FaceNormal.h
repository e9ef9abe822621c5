// FaceNormal: the unit normal of a triangle whose heights are exaggerated,
// defined for every triangle: a degenerate triangle (two equal corners,
// three in a line) points up rather than giving NaN.  Normals are stored
// in the 16-bit form of core/PackedNormal.h.
#ifndef KV_GEODATA_FACENORMAL_H
#define KV_GEODATA_FACENORMAL_H

// Writes to normal the unit vector of (p2 - p0) x (p1 - p0), with the z
// differences multiplied by zScale.  A triangle without area (or with
// non-finite corners) gets (0, 0, 1) and the answer false.
bool FaceNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3], float zScale = 1.0f);

#endif
