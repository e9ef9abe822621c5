// TiffBlocks: a GeoTIFF's table of strips or tiles (where each lies in the
// file and how long it is) read with libtiff in one go, for a raw grid's
// layout: GDAL gives the same one block at a time, a few thousand calls
// for a large grid.  Used in the decoder process only.
#ifndef KV_TEXTURES_GDAL_TIFFBLOCKS_H
#define KV_TEXTURES_GDAL_TIFFBLOCKS_H

#include <string>

#include "helpers/RawGridLayout.h"

namespace TiffBlocks {

// Fills layout.blocks from the first image of the TIFF at path when libtiff
// sees it as layout describes it already (width, height, block sizes, one
// uncompressed sample of the layout's type a pixel, every block written);
// false, with layout.blocks untouched, otherwise.
bool Read(const std::string& path, RawGridLayout& layout);

}  // namespace TiffBlocks

#endif
