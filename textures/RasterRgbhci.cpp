// The RGBHCI grey format: two header lines, the second holding the width and
// the height, then one grey byte a pixel in file order (the first byte is
// row 0, column 0).  Pixels a short file leaves out are black.
#include <cstdio>
#include <cstring>
#include <string>

#include "textures/RasterReaders.h"
#include "core/Messages.h"

int RasterReaders::ReadRgbhci(RasterBytes& in, const char* name, Zb_Raster& raster) {
    std::string line;
    in.ReadLine(line);
    int width = 0, height = 0;
    if (!in.ReadLine(line)) line.clear();
    RasterBytes sizeLine(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    if (!sizeLine.ScanInt(width) || !sizeLine.ScanInt(height)) {
        Messages::RefusePrinted("Zb_Raster - Error: %s has no image size.\n", name);
        return -1;
    }
    uint8_t* picture = raster.NewPicture(width, height, name);
    if (!picture) return -1;
    const size_t count = static_cast<size_t>(width) * height;
    const size_t present = count < in.Remaining() ? count : in.Remaining();
    const uint8_t* grey = in.Here();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t g = i < present ? grey[i] : 0;
        uint8_t* out = picture + 4 * i;
        out[0] = out[1] = out[2] = g;
        out[3] = 255;
    }
    return 0;
}
