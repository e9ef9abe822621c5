// RasterFiles: the one way the program asks about and reads raster files
// that outside libraries decode (GDAL's rasters, TIFF and JPEG pictures).
// When the decoder process is in use (DecoderClient), every call below runs
// in a kv-decode, so a library's crash, loop or hunger for memory on a
// hostile file ends that process and becomes a refusal naming the file;
// otherwise the libraries run in this process.  Which reader takes a file
// is decided as before; only where its library runs changes.
#ifndef KV_TEXTURES_RASTERFILES_H
#define KV_TEXTURES_RASTERFILES_H

#include <memory>
#include <string>

#include "textures/RasterFacts.h"
#include "textures/RasterSource.h"
#include "textures/Zb_Raster.h"

namespace RasterFiles {

// The facts of path as GDAL opens it (internalGeoreference: a GeoTIFF's
// own placement only, never a world file beside it).  False when the
// decoder failed on the file, with its words in *failure; the facts then
// say it did not open.
bool Facts(const std::string& path, bool internalGeoreference, RasterFacts& facts, std::string* failure = nullptr);

// The file tests of the readers, read from the facts.  A file that stopped
// the decoder counts as a grid, so that the grid reader refuses it with the
// decoder's words instead of the program finding no reader.
bool HoldsGrid(const std::string& path);
bool HoldsWideSingleBand(const std::string& path);

// path opened as a raster for the grid reader; null with the reason (GDAL's,
// or the decoder's words) when it cannot be.  Its cells come with it when
// the decoder could tell they will be wanted (at most maxCells of them).
std::unique_ptr<RasterSource> OpenGrid(const std::string& path, int64_t maxCells, std::string& reason);

// Whether pictures of libtiff and libjpeg are read by ReadPicture.
bool PicturesInDecoder();
// Reads the picture file name (a TIFF or JPEG) in the decoder into raster,
// adopting the decoder's memory.  0, or -1 after a message naming the file
// on the error stream (the reader's own messages come before it).
int ReadPicture(const char* name, Zb_Raster& raster);

}  // namespace RasterFiles

#endif
