// The portable bitmap family: plain (ASCII) and raw (binary) bit, grey and
// pixel maps.  The header is read line by line.  A sample is scaled from the
// file's maximum value to 0..255 (rounded, as netpbm and ImageMagick round),
// so a picture of maximum 15 shows as bright as one of maximum 255; with the
// maximum 255 a sample is taken as it stands.  Files whose maximum value is
// above 255 hold two-byte samples (most significant first) in the raw form.
// In a plain bitmap each digit is one pixel, with or without blanks between
// them, as netpbm writes it.  The first row of the file is the top of the
// picture and goes to the last row of the buffer.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Messages.h"
#include "textures/RasterReaders.h"

namespace {

// Samples a pixel of the type holds in the file.
int SamplesPerPixel(RasterType type) {
    return type == RASTER_PPM_PLAIN || type == RASTER_PPM_RAW ? 3 : 1;
}

bool IsPlain(RasterType type) { return type <= RASTER_PPM_PLAIN; }

// The largest maximum value of the format: two-byte samples.
constexpr int MaxSampleValue = 65535;

// Reads the header lines after the magic number: comments, the size line and
// (but for bitmaps) the maximum value; a missing or unreadable maximum reads
// 255.  False when there is no size line with two numbers.
bool ReadHeader(RasterType type, RasterBytes& in, int& width, int& height, int& maxValue) {
    std::string line;
    in.ReadLine(line);  // the magic number
    do {
        if (!in.ReadLine(line)) return false;
    } while (line[0] == '#');
    RasterBytes sizeLine(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    if (!sizeLine.ScanInt(width) || !sizeLine.ScanInt(height)) return false;
    maxValue = 255;
    if (type != RASTER_PBM_PLAIN && in.ReadLine(line)) {
        RasterBytes maxLine(reinterpret_cast<const uint8_t*>(line.data()), line.size());
        if (!maxLine.ScanInt(maxValue)) maxValue = 255;
    }
    return true;
}

// Bytes a raw sample takes in the file.
int SampleBytes(int maxValue) { return maxValue > 255 ? 2 : 1; }

// True when the rest of the file can hold the samples at all: raw samples
// are one or two bytes each; a plain bitmap's a digit each; other plain ones
// a digit each with a separator between two.
bool LongEnough(RasterType type, const RasterBytes& in, uint64_t samples, int maxValue) {
    if (!IsPlain(type)) return in.Remaining() >= samples * SampleBytes(maxValue);
    if (type == RASTER_PBM_PLAIN) return in.Remaining() >= samples;
    return in.Remaining() >= 2 * samples - 1;
}

void ReportShort(RasterType type, const RasterBytes& in, uint64_t samples) {
    if (IsPlain(type)) {
        Messages::RefusePrinted("Zb_Raster::_ReadPPM%d() - Unexpected end of file.\n", type);
    } else {
        Messages::RefusePrinted("Zb_Raster::_ReadPPM%d() - ERROR: File seems too short!\n", type);
        if (type == RASTER_PPM_RAW)
            std::fprintf(stderr, "cnt = %zu\n", static_cast<size_t>(samples < in.Remaining() ? samples : in.Remaining()));
    }
}

// A sample as a byte: scaled from 0..maxValue to 0..255, rounded to the
// nearest; a sample above the maximum counts as the maximum.  With the
// maximum 255 the sample stands as it is (one above 255 keeps its low byte).
uint8_t SampleByte(int sample, int maxValue) {
    if (maxValue == 255) return static_cast<uint8_t>(sample);
    if (sample > maxValue) sample = maxValue;
    return static_cast<uint8_t>((static_cast<int64_t>(sample) * 255 + maxValue / 2) / maxValue);
}

// Stores one pixel from its samples.
void Store(RasterType type, const int* s, int maxValue, uint8_t* out) {
    if (type == RASTER_PBM_PLAIN) {
        const uint8_t v = s[0] == 1 ? 0 : 255;
        out[0] = out[1] = out[2] = v;
    } else if (SamplesPerPixel(type) == 1) {
        out[0] = out[1] = out[2] = SampleByte(s[0], maxValue);
    } else {
        for (int i = 0; i < 3; ++i) out[i] = SampleByte(s[i], maxValue);
    }
    out[3] = 255;
}

// Reads one plain bitmap pixel: the next digit after any white space.
bool ReadBit(RasterBytes& in, int& bit) {
    uint8_t c = 0;
    do {
        if (in.Read(&c, 1) != 1) return false;
    } while (c == ' ' || (c >= '\t' && c <= '\r'));
    if (c < '0' || c > '9') return false;
    bit = c - '0';
    return true;
}

// Reads one pixel's samples; false at a number that cannot be read or is
// negative (plain) or at the end of the bytes (raw).
bool ReadPixel(RasterType type, RasterBytes& in, int maxValue, int* s) {
    const int n = SamplesPerPixel(type);
    if (type == RASTER_PBM_PLAIN) return ReadBit(in, s[0]);
    if (IsPlain(type)) {
        for (int i = 0; i < n; ++i)
            if (!in.ScanInt(s[i]) || s[i] < 0) return false;
        return true;
    }
    const int width = SampleBytes(maxValue);
    uint8_t raw[6];
    if (in.Read(raw, n * width) != static_cast<size_t>(n * width)) return false;
    for (int i = 0; i < n; ++i) s[i] = width == 2 ? (raw[2 * i] << 8) | raw[2 * i + 1] : raw[i];
    return true;
}

}  // namespace

int RasterReaders::ReadPnm(RasterType type, RasterBytes& in, const char* name, Zb_Raster& raster) {
    if (type == RASTER_PBM_RAW) {
        Messages::RefusePrinted("Zb_Raster::_ReadPPM4() - Reading PPM4 files is currently unimplemented.\n");
        return -1;
    }
    int width = 0, height = 0, maxValue = 255;
    if (!ReadHeader(type, in, width, height, maxValue)) {
        Messages::RefusePrinted("Zb_Raster::_ReadPPM%d() - Error: %s has no image size.\n", type, name);
        return -1;
    }
    if (maxValue < 1 || maxValue > MaxSampleValue) {
        Messages::RefusePrinted("Zb_Raster::_ReadPPM%d() - Error: %s has the maximum value %d, not one from 1 to %d.\n",
                        type, name, maxValue, MaxSampleValue);
        return -1;
    }
    if (!Zb_Raster::CheckSize(width, height, name)) return -1;
    const uint64_t samples = static_cast<uint64_t>(width) * height * SamplesPerPixel(type);
    if (!LongEnough(type, in, samples, maxValue)) {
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
            if (!ReadPixel(type, in, maxValue, s)) {
                // The rows not read are cleared, so the kept picture holds
                // no stray bytes.
                std::memset(picture, 0, static_cast<size_t>(row + 1) * rowBytes);
                ReportShort(type, in, samples);
                return -1;
            }
            Store(type, s, maxValue, out);
        }
    }
    return 0;
}
