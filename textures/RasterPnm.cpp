// The portable bitmap family: plain (ASCII) and raw (binary) bit, grey and
// pixel maps.  The header is read line by line; samples are taken as bytes,
// whatever the maximum value says.  The first row of the file is the top of
// the picture and goes to the last row of the buffer.
#include <cstdio>
#include <cstring>
#include <string>

#include "textures/RasterReaders.h"

namespace {

// Samples a pixel of the type holds in the file.
int SamplesPerPixel(RasterType type) {
    return type == RASTER_PPM_PLAIN || type == RASTER_PPM_RAW ? 3 : 1;
}

bool IsPlain(RasterType type) { return type <= RASTER_PPM_PLAIN; }

// Reads the header lines after the magic number: comments, the size line and
// (but for bitmaps) the maximum value, which is not used.  False when there
// is no size line with two numbers.
bool ReadHeader(RasterType type, RasterBytes& in, int& width, int& height) {
    std::string line;
    in.ReadLine(line);  // the magic number
    do {
        if (!in.ReadLine(line)) return false;
    } while (line[0] == '#');
    RasterBytes sizeLine(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    if (!sizeLine.ScanInt(width) || !sizeLine.ScanInt(height)) return false;
    if (type != RASTER_PBM_PLAIN) in.ReadLine(line);  // the maximum value
    return true;
}

// True when the rest of the file can hold the samples at all: raw samples
// are a byte each; plain ones a digit each with a separator between two.
bool LongEnough(RasterType type, const RasterBytes& in, uint64_t samples) {
    if (!IsPlain(type)) return in.Remaining() >= samples;
    return in.Remaining() >= 2 * samples - 1;
}

void ReportShort(RasterType type, const RasterBytes& in, uint64_t samples) {
    if (IsPlain(type)) {
        std::fprintf(stderr, "Zb_Raster::_ReadPPM%d() - Unexpected end of file.\n", type);
    } else {
        std::fprintf(stderr, "Zb_Raster::_ReadPPM%d() - ERROR: File seems too short!\n", type);
        if (type == RASTER_PPM_RAW)
            std::fprintf(stderr, "cnt = %zu\n", static_cast<size_t>(samples < in.Remaining() ? samples : in.Remaining()));
    }
}

// Stores one pixel from its samples.
void Store(RasterType type, const int* s, uint8_t* out) {
    if (type == RASTER_PBM_PLAIN) {
        const uint8_t v = s[0] == 1 ? 0 : 255;
        out[0] = out[1] = out[2] = v;
    } else if (SamplesPerPixel(type) == 1) {
        out[0] = out[1] = out[2] = static_cast<uint8_t>(s[0]);
    } else {
        out[0] = static_cast<uint8_t>(s[0]), out[1] = static_cast<uint8_t>(s[1]), out[2] = static_cast<uint8_t>(s[2]);
    }
    out[3] = 255;
}

// Reads one pixel's samples; false at a number that cannot be read or is
// negative (plain) or at the end of the bytes (raw).
bool ReadPixel(RasterType type, RasterBytes& in, int* s) {
    const int n = SamplesPerPixel(type);
    if (IsPlain(type)) {
        for (int i = 0; i < n; ++i)
            if (!in.ScanInt(s[i]) || s[i] < 0) return false;
        return true;
    }
    uint8_t raw[3];
    if (in.Read(raw, n) != static_cast<size_t>(n)) return false;
    for (int i = 0; i < n; ++i) s[i] = raw[i];
    return true;
}

}  // namespace

int RasterReaders::ReadPnm(RasterType type, RasterBytes& in, const char* name, Zb_Raster& raster) {
    if (type == RASTER_PBM_RAW) {
        std::fprintf(stderr, "Zb_Raster::_ReadPPM4() - Reading PPM4 files is currently unimplemented.\n");
        return -1;
    }
    int width = 0, height = 0;
    if (!ReadHeader(type, in, width, height)) {
        std::fprintf(stderr, "Zb_Raster::_ReadPPM%d() - Error: %s has no image size.\n", type, name);
        return -1;
    }
    if (!Zb_Raster::CheckSize(width, height, name)) return -1;
    const uint64_t samples = static_cast<uint64_t>(width) * height * SamplesPerPixel(type);
    if (!LongEnough(type, in, samples)) {
        raster.Release();
        ReportShort(type, in, samples);
        return -1;
    }
    uint8_t* picture = raster.NewPicture(width, height, name);
    if (!picture) return -1;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = height - 1; row >= 0; --row) {
        uint8_t* out = picture + static_cast<size_t>(row) * rowBytes;
        for (int x = 0; x < width; ++x, out += 4) {
            int s[3] = {0, 0, 0};
            if (!ReadPixel(type, in, s)) {
                // The rows not read are cleared, so the kept picture holds
                // no stray bytes.
                std::memset(picture, 0, static_cast<size_t>(row + 1) * rowBytes);
                ReportShort(type, in, samples);
                return -1;
            }
            Store(type, s, out);
        }
    }
    return 0;
}
