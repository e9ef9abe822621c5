// TIFF of either byte order through libtiff, from the file held in memory.
// libtiff's RGBA reader gives packed pixels with red in the lowest byte,
// bottom row first; they are read straight into the picture and unpacked
// into R, G, B, A bytes in place.  A picture with unassociated alpha
// (ExtraSamples 2) keeps its stored colours: the reader would premultiply
// them by alpha, so its premultiplying table is made the identity.
// Associated alpha is stored premultiplied and comes out as stored.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <tiffio.h>

#include "core/Messages.h"
#include "textures/RasterReaders.h"

namespace {

// libtiff's client procedures over a read-only memory file.
struct MemoryFile {
    const uint8_t* bytes;
    toff_t size;
    toff_t position;
};

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t n) {
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    if (n <= 0 || f->position >= f->size) return 0;
    const toff_t left = f->size - f->position;
    const toff_t count = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
    std::memcpy(out, f->bytes + f->position, static_cast<size_t>(count));
    f->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    toff_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->size : 0;
    // Offsets past the end are allowed (reads there give nothing); one that
    // wraps is refused.
    if (offset > ~base) return static_cast<toff_t>(-1);
    f->position = base + offset;
    return f->position;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }

int MapProc(thandle_t handle, void** base, toff_t* size) {
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    *base = const_cast<uint8_t*>(f->bytes);
    *size = f->size;
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Turns the packed pixels into R, G, B, A bytes, whatever the host's byte
// order.
void UnpackPixels(uint8_t* picture, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = picture + 4 * i;
        uint32_t packed;
        std::memcpy(&packed, p, 4);
        p[0] = static_cast<uint8_t>(TIFFGetR(packed));
        p[1] = static_cast<uint8_t>(TIFFGetG(packed));
        p[2] = static_cast<uint8_t>(TIFFGetB(packed));
        p[3] = static_cast<uint8_t>(TIFFGetA(packed));
    }
}

// libtiff's diagnostics, one line each, naming the file (user is its name).
int Report(const char* kind, void* user, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "Zb_Raster::_ReadTIFF() - %s in %s: %s: %s\n", kind, static_cast<const char*>(user),
                 module ? module : "libtiff", text);
    // libtiff's warnings (tags it does not know, as GeoTIFF's) change
    // nothing the user sees; its errors are why the picture is refused.
    if (std::strcmp(kind, "Error") == 0) Messages::Refuse("", std::string("libtiff: ") + text);
    return 1;  // handled: libtiff's process-wide handler stays silent
}
int ReportError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    return Report("Error", user, module, format, args);
}
int ReportWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
    return Report("Warning", user, module, format, args);
}

// The most libtiff may allocate at once for one file's strips and tables.
const tmsize_t MaxLibraryAllocation = tmsize_t(256) << 20;

// Opens the memory file with our diagnostics and allocation bound.
TIFF* OpenMemoryFile(MemoryFile& file, const char* name) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    void* user = const_cast<char*>(name);
    TIFFOpenOptionsSetErrorHandlerExtR(options, ReportError, user);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ReportWarning, user);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MaxLibraryAllocation);
    TIFF* tiff = TIFFClientOpenExt(name, "r", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                   UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

bool HostIsLittleEndian() {
    const uint32_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// Turns the reader's unassociated-to-associated alpha table (256 rows of 256
// colour values, one row an alpha) into the identity: colours as stored.
void KeepStoredColours(TIFFRGBAImage& image) {
    if (image.alpha != EXTRASAMPLE_UNASSALPHA || !image.UaToAa) return;
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int value = 0; value < 256; ++value) image.UaToAa[alpha * 256 + value] = static_cast<uint8_t>(value);
}

// The rows read at once: whole strips (or rows of tiles), at least
// MinBandRows of them, so that no strip is decoded twice.
const uint32_t MinBandRows = 64;
uint32_t BandRows(TIFF* tiff, uint32_t length) {
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    if (unit == 0 || unit >= length) return length;
    const uint64_t rows = uint64_t(unit) * ((MinBandRows + unit - 1) / unit);
    return rows >= length ? length : static_cast<uint32_t>(rows);
}

// libtiff's TIFFReadRGBAImage, bottom row first, with stored colours for
// unassociated alpha, read in bands from the top, each told to the raster.
// False on failure (libtiff's message is reported).
bool ReadRgbaPixels(TIFF* tiff, uint32_t width, uint32_t length, uint32_t* pixels, const Zb_Raster& raster) {
    char message[1024] = "";
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message)) {
        TIFFErrorExtR(tiff, TIFFFileName(tiff), "%s", message);
        return false;
    }
    image.req_orientation = ORIENTATION_BOTLEFT;
    KeepStoredColours(image);
    const uint32_t band = BandRows(tiff, length);
    bool read = true;
    for (uint32_t row = 0; row < length && read; row += band) {
        const uint32_t rows = std::min(band, length - row);
        raster.TellRows(static_cast<int>(row), static_cast<int>(row + rows));
        // The band's rows turned over land at the picture's rows below
        // those already read.
        image.row_offset = static_cast<int>(row);
        image.col_offset = 0;
        read = TIFFRGBAImageGet(&image, pixels + static_cast<size_t>(length - row - rows) * width, width, rows) != 0;
    }
    if (read) raster.TellRows(static_cast<int>(length), static_cast<int>(length));
    TIFFRGBAImageEnd(&image);
    return read;
}

}  // namespace

int RasterReaders::ReadTiff(RasterBytes& in, const char* name, Zb_Raster& raster) {
    MemoryFile file{in.Start(), static_cast<toff_t>(in.Size()), 0};
    TIFF* tiff = OpenMemoryFile(file, name);
    if (!tiff) {
        Messages::RefusePrinted("Zb_Raster::_ReadTIFF() - Error reading TIFF file.\n");
        return -1;
    }
    uint32_t width = 0, length = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
    if (!Zb_Raster::CheckSize(width, length, name)) {
        TIFFClose(tiff);
        return -1;
    }
    uint8_t* picture = raster.NewPicture(width, length, name, false);
    if (!picture) {
        Messages::RefusePrinted("Zb_Raster::_ReadTIFF() - OUT OF MEMORY!\n");
        TIFFClose(tiff);
        return -1;
    }
    // The picture's buffer comes from operator new, aligned for 32-bit words.
    if (!ReadRgbaPixels(tiff, width, length, reinterpret_cast<uint32_t*>(picture), raster)) {
        Messages::RefusePrinted("Zb_Raster::_ReadTIFF() - Error in TIFFReadRGBAImage().\n");
        TIFFClose(tiff);
        raster.Release();
        return -1;
    }
    TIFFClose(tiff);
    if (!HostIsLittleEndian()) UnpackPixels(picture, static_cast<size_t>(width) * length);
    return 0;
}
