// FaceNormal: the unit normal of a triangle and its packed form, for the
// data objects that store normals as three signed 16-bit values.
#ifndef KV_GEODATA_FACENORMAL_H
#define KV_GEODATA_FACENORMAL_H

#include <cstdint>

// Writes to normal the unit vector of (p2 - p0) x (p1 - p0) and answers true;
// a degenerate triangle (a product too short to normalise) gives (0, 0, 0)
// and false, never a non-finite value.
bool FaceNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3]);

// The unit normal times 32767, each component truncated to int16.
void PackNormal(const float normal[3], int16_t out[3]);

#endif
