// FaceNormal: the unit normal of a triangle whose heights are exaggerated,
// defined for every triangle.  Surface and glyph normals are stored as
// 16-bit triples, so a degenerate triangle (two equal corners, three in a
// line) must not give NaN: converting NaN to an integer is undefined.
#ifndef KV_GEODATA_FACENORMAL_H
#define KV_GEODATA_FACENORMAL_H

#include <cstdint>

// Writes to normal the unit vector of (p2 - p0) x (p1 - p0), with the z
// differences multiplied by zScale.  A triangle without area (or with
// non-finite corners) gets (0, 0, 1) and the answer false.
bool FaceNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3], float zScale = 1.0f);

// A unit vector times 32767, truncated to 16 bits; components outside
// [-1, 1] or not finite are clamped (NaN reads 0).
void PackNormal(const float normal[3], int16_t out[3]);

#endif
