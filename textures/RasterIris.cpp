// SGI Iris RGB images, plain or run-length encoded, one byte a channel:
// colour (dimension 3, with 1, 3 or 4 channels), grey (dimension 2, one
// channel, as ImageMagick and netpbm write grey pictures) and a single row
// (dimension 1).  The file's numbers are big-endian; its first row is the
// bottom row and keeps its place.  Every row offset, row length and run is checked against
// the file and the picture before it is used.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "core/Messages.h"
#include "textures/RasterReaders.h"

namespace {

const size_t HeaderBytes = 512;
const int MaxChannels = 4;

uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

struct IrisHeader {
    int storage;
    int width;
    int height;
    int channels;
};

// Checks the header's fields in the order the format's refusals are given.
bool ParseHeader(const RasterBytes& in, const char* name, IrisHeader& header) {
    const uint8_t* h = in.Start();
    if (in.Size() < HeaderBytes) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Error reading header: Unexpected EOF.\n");
        return false;
    }
    if (h[2] != 0 && h[2] != 1) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Error parsing header: Unknown file compression type: %c\n",
                        h[2]);
        return false;
    }
    if (h[3] != 1) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Error parsing header: Illegal number of bytes/colour: %d\n",
                        h[3]);
        Messages::RefusePrinted("Only values of 1 and 2 are legal.  This class does not (currently) support\n");
        Messages::RefusePrinted("2 Bytes/colour.\n");
        return false;
    }
    const uint32_t dimension = Big16(h + 4);
    if (dimension < 1 || dimension > 3) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - This doesn't appear to be a straight RGB/RGBA Image file.\n");
        return false;
    }
    if (Big32(h + 104) != 0) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Error: unknown or obsolete Iris RGB file.\n");
        return false;
    }
    header.storage = h[2];
    header.width = static_cast<int>(Big16(h + 6));
    header.height = static_cast<int>(Big16(h + 8));
    header.channels = static_cast<int>(Big16(h + 10));
    // A grey picture has one channel and a row one row, whatever the fields
    // that the dimension leaves out hold.
    if (dimension < 3) header.channels = 1;
    if (dimension < 2) header.height = 1;
    if (header.channels < 1 || header.channels > MaxChannels) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Error: %s has %d channels; 1 to %d are read.\n", name,
                        header.channels, MaxChannels);
        return false;
    }
    return Zb_Raster::CheckSize(header.width, header.height, name);
}

// Puts one decoded row of one channel into row y of the picture.
void PutChannelRow(uint8_t* picture, const IrisHeader& header, int y, int channel, const uint8_t* row) {
    uint8_t* out = picture + static_cast<size_t>(y) * header.width * 4;
    for (int x = 0; x < header.width; ++x, out += 4) {
        if (header.channels == 1) out[0] = out[1] = out[2] = row[x];
        else out[channel] = row[x];
    }
}

// Every pixel black and opaque, so that rows a short run leaves are defined.
void ClearPicture(uint8_t* picture, const IrisHeader& header) {
    const size_t count = static_cast<size_t>(header.width) * header.height;
    for (size_t i = 0; i < count; ++i) {
        picture[4 * i] = picture[4 * i + 1] = picture[4 * i + 2] = 0;
        picture[4 * i + 3] = 255;
    }
}

// Decodes one run-length row of length bytes into row (width bytes); false
// when a run would pass either end.
bool DecodeRow(const uint8_t* in, size_t length, uint8_t* row, int width) {
    size_t p = 0;
    int x = 0;
    while (p < length) {
        const uint8_t control = in[p++];
        const int count = control & 0x7F;
        if (count == 0) return true;
        if (count > width - x) return false;
        if (control & 0x80) {
            if (static_cast<size_t>(count) > length - p) return false;
            std::memcpy(row + x, in + p, static_cast<size_t>(count));
            p += static_cast<size_t>(count);
        } else {
            if (p >= length) return false;
            std::memset(row + x, in[p++], static_cast<size_t>(count));
        }
        x += count;
    }
    return true;
}

int ReadEncoded(RasterBytes& in, const char* name, const IrisHeader& header, Zb_Raster& raster) {
    const size_t rows = static_cast<size_t>(header.channels) * header.height;
    if (in.Size() - HeaderBytes < rows * 8) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Unexpected EOF.\n");
        return -1;
    }
    const uint8_t* starts = in.Start() + HeaderBytes;
    const uint8_t* lengths = starts + rows * 4;
    uint8_t* picture = raster.NewPicture(header.width, header.height, name);
    if (!picture) return -1;
    ClearPicture(picture, header);
    std::vector<uint8_t> row(static_cast<size_t>(header.width), 0);
    for (int channel = 0; channel < header.channels; ++channel)
        for (int y = 0; y < header.height; ++y) {
            const size_t index = static_cast<size_t>(channel) * header.height + y;
            const size_t start = Big32(starts + 4 * index);
            const size_t length = Big32(lengths + 4 * index);
            if (start > in.Size() || length > in.Size() - start) {
                Messages::RefusePrinted("_ReadIrisRGB() - Unexpected EOF.\n");
                raster.Release();
                return -1;
            }
            std::fill(row.begin(), row.end(), 0);
            if (!DecodeRow(in.Start() + start, length, row.data(), header.width)) {
                Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Error: a run of row %d in %s passes the end of "
                                "the row.\n", y, name);
                raster.Release();
                return -1;
            }
            PutChannelRow(picture, header, y, channel, row.data());
        }
    return 0;
}

int ReadPlain(RasterBytes& in, const char* name, const IrisHeader& header, Zb_Raster& raster) {
    const size_t rowBytes = static_cast<size_t>(header.width);
    const size_t rows = static_cast<size_t>(header.channels) * header.height;
    if ((in.Size() - HeaderBytes) / rowBytes < rows) {
        Messages::RefusePrinted("Zb_Raster::_ReadIrisRGB() - Unexpected EOF.\n");
        return -1;
    }
    uint8_t* picture = raster.NewPicture(header.width, header.height, name);
    if (!picture) return -1;
    ClearPicture(picture, header);
    const uint8_t* pixels = in.Start() + HeaderBytes;
    for (int channel = 0; channel < header.channels; ++channel)
        for (int y = 0; y < header.height; ++y, pixels += rowBytes) PutChannelRow(picture, header, y, channel, pixels);
    return 0;
}

}  // namespace

int RasterReaders::ReadIris(RasterBytes& in, const char* name, Zb_Raster& raster) {
    IrisHeader header;
    if (!ParseHeader(in, name, header)) return -1;
    return header.storage == 1 ? ReadEncoded(in, name, header, raster) : ReadPlain(in, name, header, raster);
}

