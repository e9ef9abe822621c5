// Zb_Raster: type recognition, the file and buffer entry points, the checked
// picture allocation and the conversion of pixels already in memory.
#include "textures/Zb_Raster.h"
#include "core/FileCheck.h"
#include "core/Messages.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "textures/PictureLibraries.h"
#include "textures/RasterFiles.h"
#include "textures/RasterReaders.h"

namespace {

// Reads the whole open file into bytes; false on a read error or a file
// larger than the reader accepts (each with its message).
bool ReadWholeFile(FILE* file, const char* name, std::vector<uint8_t>& bytes) {
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        // A regular file that is too large is refused before any of it is read; the size also lets
        // the vector reserve its memory once.
        if (info.st_size > Zb_Raster::MaxFileBytes) {
            Messages::RefusePrinted("Zb_Raster - Error: %s is larger than this reader accepts.\n", name);
            return false;
        }
        bytes.reserve(static_cast<size_t>(info.st_size));
    }
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Checked again while reading, because the file may grow or may have no size to ask for.
        // The test comes before the insert, so bytes never exceeds the limit.
        if (static_cast<int64_t>(bytes.size() + got) > Zb_Raster::MaxFileBytes) {
            Messages::RefusePrinted("Zb_Raster - Error: %s is larger than this reader accepts.\n", name);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread answers 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file)) {
        Messages::RefusePrinted("Failed opening file: %s\n", name);
        return false;
    }
    return true;
}

bool StartsWith(const uint8_t* head, size_t size, const char* magic, size_t length) {
    // The size is compared first so that memcmp stays inside head. The length is passed in because
    // the TIFF signatures contain a zero byte, where strlen would stop or miscount.
    return size >= length && std::memcmp(head, magic, length) == 0;
}

// Whether the decoder reads the open file (TIFF and JPEG pictures are read
// by libraries, in the decoder, while it is in use); the file is rewound.
bool TakenByDecoder(FILE* file, int requiredType) {
    if (!RasterFiles::PicturesInDecoder()) return false;
    // The longest signature Sniff compares has six bytes, so 16 are enough; a shorter file passes
    // on the count it gave.
    uint8_t head[16];
    const size_t got = std::fread(head, 1, sizeof head, file);
    // LoadFromFile reads on with the same FILE when the answer is false, and must get the first
    // bytes again.
    std::rewind(file);
    const RasterType type = Zb_Raster::Sniff(head, got);
    // A picture of another type than the one required answers false, so that LoadFromFile goes on
    // to LoadFromBuffer, which refuses it with a message.
    return (requiredType == 0 || requiredType == type) &&
           (type == RASTER_JPEG || type == RASTER_TIFF_BIG || type == RASTER_TIFF_LITTLE);
}

}  // namespace

// Makes the same test as LoadFromFile, on a file handle of its own, and loads nothing. A null name
// or a file that does not open answers false.
bool Zb_Raster::ReadInDecoder(const char* name, int requiredType) {
    FILE* file = name ? FileCheck::OpenRegular(name) : nullptr;
    if (!file) return false;
    const bool taken = TakenByDecoder(file, requiredType);
    std::fclose(file);
    return taken;
}

RasterType Zb_Raster::Sniff(const uint8_t* head, size_t size) {
    if (size >= 2 && head[0] == 'P') {
        // The digit is the type: "P6" gives the RasterType of value 6. The PNM types must
        // therefore keep the values 1 to 6.
        if (head[1] >= '1' && head[1] <= '6') return static_cast<RasterType>(head[1] - '0');
        return RASTER_UNKNOWN;
    }
    // Any JPEG starts with the start-of-image marker and the next marker's
    // 0xFF, whatever its first segment (JFIF, Exif, none).
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return RASTER_JPEG;
    if (size >= 1 && head[0] == 0xFF) return RASTER_UNKNOWN;
    if (StartsWith(head, size, "GIF", 3)) return RASTER_GIF;
    // The byte order shows in where the zero byte stands: the number 42 (the character '*') is
    // written 0, 42 in a big-endian file and 42, 0 in a little-endian one.
    if (StartsWith(head, size, "MM\0*", 4)) return RASTER_TIFF_BIG;
    if (StartsWith(head, size, "II*\0", 4)) return RASTER_TIFF_LITTLE;
    if (size >= 2 && head[0] == 0x01 && head[1] == 0xDA) return RASTER_IRIS;
    if (StartsWith(head, size, "RGBHCI", 6)) return RASTER_RGBHCI;
    if (StartsWith(head, size, "%% TDR", 6)) return RASTER_TDR;
    return RASTER_UNKNOWN;
}

int Zb_Raster::LoadFromFile(const char* name, int requiredType) {
    if (!name) return -1;
    // Opening a FIFO or a socket would wait for a writer without end, and a
    // device (/dev/zero) would be read until the size limit.
    std::string problem;
    FILE* file = FileCheck::OpenRegular(name, &problem);
    if (!file) {
        // A missing file is the caller's to report, as it always was.
        if (errno == EINVAL) {
            Messages::RefusePrinted("Failed opening file: %s\n", name);
            Messages::Refuse("", problem);
        }
        return -1;
    }
    // This file is closed because ReadPicture is given the name, not the handle. The required type
    // need not go along, since TakenByDecoder has already compared it.
    if (TakenByDecoder(file, requiredType)) {
        std::fclose(file);
        return RasterFiles::ReadPicture(name, *this);
    }
    std::vector<uint8_t> bytes;
    const bool read = ReadWholeFile(file, name, bytes);
    std::fclose(file);
    if (!read) return -1;
    // An empty file gives size 0 and perhaps a null pointer; LoadFromBuffer accepts both, finds no
    // known type and returns -1 with a message.
    return LoadFromBuffer(bytes.data(), bytes.size(), name, requiredType);
}

int Zb_Raster::LoadFromBuffer(const uint8_t* bytes, size_t size, const char* name, int requiredType) {
    if (!name) name = "";
    if (!bytes) size = 0;
    // Stands in for a null buffer, so that the code below gets a valid pointer together with size
    // 0.
    static const uint8_t nothing[1] = {0};
    if (!bytes) bytes = nothing;
    const RasterType type = Sniff(bytes, size);
    if (requiredType != 0 && requiredType != type) {
        Messages::RefusePrinted("Zb_Raster::LoadFromFile() - Error file %s is not of the requested type.\n", name);
        return -1;
    }
    return ReadByType(type, bytes, size, name);
}

// Every reader gets the same RasterBytes over the caller's buffer, which must outlive the call,
// and this raster to fill. The six PNM types share one reader, which is told the type.
int Zb_Raster::ReadByType(RasterType type, const uint8_t* bytes, size_t size, const char* name) {
    RasterBytes in(bytes, size);
    switch (type) {
    case RASTER_PBM_PLAIN:
    case RASTER_PGM_PLAIN:
    case RASTER_PPM_PLAIN:
    case RASTER_PBM_RAW:
    case RASTER_PGM_RAW:
    case RASTER_PPM_RAW:
        return RasterReaders::ReadPnm(type, in, name, *this);
    case RASTER_JPEG:
    case RASTER_TIFF_BIG:
    case RASTER_TIFF_LITTLE:
        return ReadByLibrary(type, in, name);
    case RASTER_IRIS:
        return RasterReaders::ReadIris(in, name, *this);
    case RASTER_RGBHCI:
        return RasterReaders::ReadRgbhci(in, name, *this);
    case RASTER_GIF:
        Messages::RefusePrinted("Zb_Raster::LoadFromFile() - GIF support compiled out.\n");
        return -1;
    case RASTER_TDR:
        Messages::RefusePrinted("Zb_Raster::LoadFromFile() - TDR Scalar support compiled out.\n");
        return -1;
    default:
        Messages::RefusePrinted("Zb_Raster::LoadFromFile() - Unknown file type for %s\n", name);
        return -1;
    }
}

int Zb_Raster::ReadByLibrary(RasterType type, RasterBytes& in, const char* name) {
    // JPEG and TIFF files that TakenByDecoder accepts never come this way; what does is bytes
    // given in memory, or a file while pictures are not sent to the decoder. Without installed
    // libraries both are refused.
    const PictureLibraries* libraries = PictureLibraries::Installed();
    if (!libraries) {
        Messages::RefusePrinted("Zb_Raster::LoadFromFile() - %s is a %s picture, which only the decoder kv-decode reads.\n",
                                name, type == RASTER_JPEG ? "JPEG" : "TIFF");
        return -1;
    }
    return type == RASTER_JPEG ? libraries->readJpeg(in, name, *this) : libraries->readTiff(in, name, *this);
}

bool Zb_Raster::SizeAccepted(int64_t w, int64_t h) { return PictureLimits::SizeAccepted(w, h); }

// A size without pixels and one that is too large get different messages. The sides are 64 bits
// wide, so a large value from a picture's header arrives here unwrapped, before NewPicture narrows
// it to 32 bits.
bool Zb_Raster::CheckSize(int64_t w, int64_t h, const char* name) {
    if (w <= 0 || h <= 0) {
        Messages::RefusePrinted("Zb_Raster - Error: %s gives the image size %lld x %lld, which holds no pixels.\n",
                        name, static_cast<long long>(w), static_cast<long long>(h));
        return false;
    }
    if (!SizeAccepted(w, h)) {
        Messages::RefusePrinted("Zb_Raster - Error: %s asks for an image of %lld x %lld pixels, more than %lld.\n",
                        name, static_cast<long long>(w), static_cast<long long>(h),
                        static_cast<long long>(MaxPixels));
        return false;
    }
    return true;
}

uint8_t* Zb_Raster::NewPicture(int64_t w, int64_t h, const char* name, bool exitWhenOutOfMemory) {
    // A refused size returns before Release, so the raster keeps the picture it had.
    if (!CheckSize(w, h, name)) return nullptr;
    // The old picture is freed before the new one is allocated, which keeps the peak at one
    // picture. If the allocation then fails, the raster is left empty.
    Release();
    // Four bytes a pixel: 1000 x 500 needs 2,000,000. CheckSize has bounded the product by now.
    const size_t bytes = static_cast<size_t>(w * h * 4);
    // When pictureMemory is set, it supplies the block in place of the ordinary allocation and is
    // handed pictureContext.
    OwnedBytes picture = pictureMemory ? pictureMemory(bytes, pictureContext) : OwnedBytes::Allocate(bytes);
    if (!picture) {
        if (!exitWhenOutOfMemory) return nullptr;
        std::fprintf(stderr, "Zb_Raster - OUT OF MEMORY!\n");
        std::exit(20);
    }
    data = std::move(picture);
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    // The raster still owns the block; the pointer holds only until the next Release, TakeData,
    // Adopt or NewPicture.
    return data.get();
}

OwnedBytes Zb_Raster::TakeData() {
    // The size goes to 0 together with the pixels, so the raster reads as empty once the caller
    // owns them.
    width = height = 0;
    return std::move(data);
}

bool Zb_Raster::Adopt(OwnedBytes picture, int w, int h) {
    // The block must have exactly the size of a w x h RGBA picture, 1,228,800 bytes for 640 x 480.
    // On false the raster's own picture and size are unchanged.
    if (!picture || !SizeAccepted(w, h) || picture.Size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return false;
    data = std::move(picture);
    width = w;
    height = h;
    return true;
}

void Zb_Raster::Release() {
    data.reset();
    width = height = 0;
}

// Copies the pixels into a new RGBA picture, in the order given. They must lie without row
// padding, w * h * 3 bytes for the layouts without alpha and w * h * 4 for the others. They must
// not be this raster's own data, which NewPicture frees before the copy.
int Zb_Raster::LoadFromMemory(const uint8_t* pixels, int w, int h, int layout) {
    if (!pixels || w < 1 || h < 1 || !SizeAccepted(w, h)) {
        Messages::RefusePrinted("Zb_Raster::LoadFromMemory() - Illegal function parameter values.\n");
        return -1;
    }
    // The range test relies on the layouts being numbered in sequence from RGB to ABGR; it is also
    // what lets the switch below treat its default as ABGR.
    if (layout < RASTER_LAYOUT_RGB || layout > RASTER_LAYOUT_ABGR) {
        Messages::RefusePrinted("Zb_Raster::LoadFromMemory() - Unknown data format.\n");
        return -1;
    }
    uint8_t* out = NewPicture(w, h, "memory");
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const uint8_t* p = pixels;
    for (size_t i = 0; i < count; ++i, out += 4) {
        switch (layout) {
        case RASTER_LAYOUT_RGB:
            out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
            p += 3;
            break;
        case RASTER_LAYOUT_RGBA:
            std::memcpy(out, p, 4);
            p += 4;
            break;
        case RASTER_LAYOUT_BGR:
            // The bytes 10, 20, 30 become 30, 20, 10, 255: red and blue change places and the
            // pixel is opaque.
            out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
            p += 3;
            break;
        default:
            // All four bytes are reversed: 255, 10, 20, 30 becomes 30, 20, 10, 255.
            out[0] = p[3], out[1] = p[2], out[2] = p[1], out[3] = p[0];
            p += 4;
            break;
        }
    }
    return 0;
}
