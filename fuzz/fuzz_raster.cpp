// Fuzz target: raster images of every format the reader sniffs (bitmap
// family, JPEG, TIFF, RGBHCI, Iris), read from memory.
#include <cstdint>

#include "textures/Zb_Raster.h"
#include "textures/pictures/LibraryPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool readers = (LibraryPictures::Install(), true);
    (void)readers;
    Zb_Raster raster;
    raster.LoadFromBuffer(data, size, "input", 0);
    return 0;
}
