// The format readers behind Zb_Raster's type recognition, one per format,
// each reading a whole file held in memory.  RasterBytes is their cursor over
// that memory: every read is bounded by its end.
#ifndef KV_TEXTURES_RASTERREADERS_H
#define KV_TEXTURES_RASTERREADERS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "textures/Zb_Raster.h"

class RasterBytes {
public:
    RasterBytes(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}

    // The next line, at most maxChars characters with its line feed (a longer
    // line is taken in pieces, as fgets takes it); false at the end.
    bool ReadLine(std::string& line, size_t maxChars = 1023);
    // Skips white space and reads a decimal integer as "%d" does (values
    // beyond int are clamped); false when no digit follows.
    bool ScanInt(int& value);
    // Copies up to n bytes; answers how many there were.
    size_t Read(uint8_t* out, size_t n);

    const uint8_t* Here() const { return bytes + position; }
    size_t Remaining() const { return size - position; }
    size_t Position() const { return position; }
    const uint8_t* Start() const { return bytes; }
    size_t Size() const { return size; }

private:
    const uint8_t* bytes;
    size_t size;
    size_t position = 0;
};

namespace RasterReaders {

// Each answers 0, or -1 after its message on the error stream.  name is the
// file's name for messages.

// The portable bitmap family, plain and raw (types 1 to 6; 4 is refused).
int ReadPnm(RasterType type, RasterBytes& in, const char* name, Zb_Raster& raster);
// JPEG through libjpeg, and TIFF through libtiff: these two live in
// textures/pictures/ (kv_pictures), which the viewer does not link; Zb_Raster
// reaches them through the PictureLibraries a program installs.
int ReadJpeg(RasterBytes& in, const char* name, Zb_Raster& raster);
// TIFF of either byte order.
int ReadTiff(RasterBytes& in, const char* name, Zb_Raster& raster);
// SGI Iris RGB, plain or run-length encoded.
int ReadIris(RasterBytes& in, const char* name, Zb_Raster& raster);
// Grey bytes after an "RGBHCI" header.
int ReadRgbhci(RasterBytes& in, const char* name, Zb_Raster& raster);

}  // namespace RasterReaders

#endif
