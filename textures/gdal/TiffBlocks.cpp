// A GeoTIFF's table of blocks through libtiff; see TiffBlocks.h.
#include "textures/gdal/TiffBlocks.h"
#include "core/FileCheck.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <utility>
#include <vector>

namespace {

// libtiff's diagnostics: none here, a file it does not take is read
// through GDAL's table instead.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The most libtiff may allocate at once for the table.
const tmsize_t MaxTableAllocation = tmsize_t(64) << 20;

// A TIFF closed when it goes.
struct OpenTiff {
    TIFF* tiff = nullptr;
    ~OpenTiff() {
        if (tiff) TIFFClose(tiff);
    }
};

// Whether the file's first image is as layout says, in libtiff's view.
bool AsDescribed(TIFF* tiff, const RawGridLayout& layout) {
    uint32_t width = 0, height = 0, blockWidth = 0, blockHeight = 0;
    uint16_t samples = 0, bits = 0, compression = 0, format = SAMPLEFORMAT_UINT;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    if (TIFFIsTiled(tiff)) {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &blockWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &blockHeight))
            return false;
    } else {
        uint32_t rows = 0;
        if (!TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows)) return false;
        blockWidth = width;
        blockHeight = rows < height ? rows : height;
    }
    using Sample = RawGridLayout::Sample;
    const bool floats = layout.sample == Sample::Float32 || layout.sample == Sample::Float64;
    const bool signedWhole = layout.sample == Sample::Int16 || layout.sample == Sample::Int32;
    const uint16_t expected = floats ? SAMPLEFORMAT_IEEEFP : signedWhole ? SAMPLEFORMAT_INT : SAMPLEFORMAT_UINT;
    return width == uint32_t(layout.width) && height == uint32_t(layout.height) &&
           blockWidth == uint32_t(layout.blockWidth) && blockHeight == uint32_t(layout.blockHeight) && samples == 1 &&
           bits == 8 * RawGridLayout::SampleBytes(layout.sample) && compression == COMPRESSION_NONE &&
           format == expected;
}

}  // namespace

bool TiffBlocks::Read(const std::string& path, RawGridLayout& layout) {
    const int64_t across = layout.BlocksAcross(), down = layout.BlocksDown();
    if (across < 1 || down < 1 || across * down > int64_t(RawGridLayout::MaxBlocks)) return false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MaxTableAllocation);
    OpenTiff file;
    // Only a regular file: libtiff would read a device without end.
    const int fd = FileCheck::OpenRegularFd(path);
    file.tiff = fd < 0 ? nullptr : TIFFFdOpenExt(fd, path.c_str(), "r", options);
    if (fd >= 0 && !file.tiff) close(fd);
    TIFFOpenOptionsFree(options);
    if (!file.tiff || !AsDescribed(file.tiff, layout) || TIFFNumberOfStrips(file.tiff) != uint32_t(across * down))
        return false;
    std::vector<RawGridLayout::Block> blocks;
    blocks.reserve(size_t(across * down));
    for (int64_t i = 0; i < across * down; ++i) {
        int failed = 0;
        RawGridLayout::Block block;
        block.column = int(i % across);
        block.row = int(i / across);
        block.offset = TIFFGetStrileOffsetWithErr(file.tiff, uint32_t(i), &failed);
        if (failed) return false;
        block.bytes = TIFFGetStrileByteCountWithErr(file.tiff, uint32_t(i), &failed);
        // A block never written is one GDAL fills itself.
        if (failed || block.offset == 0 || block.bytes == 0) return false;
        blocks.push_back(block);
    }
    layout.blocks = std::move(blocks);
    return true;
}
