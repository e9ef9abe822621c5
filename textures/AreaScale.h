// AreaScale: rescales an RGBA picture by averaging, for every new texel, the
// old texels under it weighted by the area they share (what gluScaleImage
// computes), bands of rows on every core.  For an 8192 x 8192 photograph
// gluScaleImage takes some 10 s to fit it into its texture and 15 s more for
// the mipmap levels; one core takes under 2 s and 1 s for them here.
#ifndef KV_TEXTURES_AREASCALE_H
#define KV_TEXTURES_AREASCALE_H

#include <cstdint>

// Scales the inWidth x inHeight RGBA picture in into the outWidth x
// outHeight RGBA buffer out; every size at least 1.  threads bounds the
// threads used (0: every core); every bound gives the same texels.
void AreaScale(const uint8_t* in, int inWidth, int inHeight, uint8_t* out, int outWidth, int outHeight,
               unsigned threads = 0);
// The same for the new rows [firstRow, endRow) of out alone (the texels of
// those rows are the same as AreaScale makes them).
void AreaScaleRows(const uint8_t* in, int inWidth, int inHeight, uint8_t* out, int outWidth, int outHeight,
                   int firstRow, int endRow, unsigned threads = 0);
// The same into a buffer of those rows alone: out holds row firstRow first.
void AreaScaleRowsInto(const uint8_t* in, int inWidth, int inHeight, uint8_t* out, int outWidth, int outHeight,
                       int firstRow, int endRow, unsigned threads = 0);

#endif
