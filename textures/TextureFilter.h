// TextureFilter: the separable smoothing filters of rendered tiles, a
// Gaussian or a box of N taps, applied along rows and then along columns
// with wrap-around edges, so that a repeating tile stays seamless.
#ifndef KV_TEXTURES_TEXTUREFILTER_H
#define KV_TEXTURES_TEXTUREFILTER_H

#include <cstdint>
#include <vector>

enum FilterKind { FILTER_NONE = 0, FILTER_GAUSS = 1, FILTER_BOX = 2 };

// The normalised taps of a filter of width taps: Gaussian tap i in
// proportion to exp(-(((i + 0.5) - N/2) / (N/4))^2), box taps 1/N.  Empty
// for FILTER_NONE, an unknown kind or a width below 1.
std::vector<double> FilterTaps(int kind, int width);

// Whether a filter of this kind and width can smooth a width x height tile
// (a width from 1 to the smaller side); writes the refusal to the error
// stream when it cannot.
bool FilterAccepted(int kind, int filterWidth, int tileWidth, int tileHeight);

// Smooths the RGBA texels in place: sum over i of tap i x texel(x + i - N/2)
// with columns and then rows taken modulo the tile; sums truncated and
// limited to 255.  Answers false, leaving the texels as they were, when the
// filter is refused or memory runs out (with the message).
bool FilterTexels(uint8_t* texels, int tileWidth, int tileHeight, int kind, int filterWidth);

#endif
