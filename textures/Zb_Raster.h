// Zb_Raster: reads a raster image into one buffer of RGBA bytes.  The type
// of a file is recognised from what it holds, never from its name: the
// portable bitmap family, JPEG, TIFF, the "RGBHCI" grey format and SGI Iris
// RGB.  GIF and the TDR scalar format are recognised and refused.  Row 0 of
// the picture is its bottom row, except for RGBHCI and Iris files, whose rows
// keep the file's order (an Iris file stores its bottom row first).
//
// Every size read from a file is checked before it sizes the picture: a
// header that asks for no pixels, or for more than MaxPixels, is refused
// with a message naming the file, so a hostile file never ends the program.
// Only a real allocation failure of a size that passed the check ends it,
// with exit code 20.
#ifndef KV_TEXTURES_ZB_RASTER_H
#define KV_TEXTURES_ZB_RASTER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "helpers/OwnedBytes.h"
#include "helpers/PictureLimits.h"

// The code of a recognised file type.
enum RasterType {
    RASTER_UNKNOWN = 0,
    RASTER_PBM_PLAIN = 1,
    RASTER_PGM_PLAIN = 2,
    RASTER_PPM_PLAIN = 3,
    RASTER_PBM_RAW = 4,
    RASTER_PGM_RAW = 5,
    RASTER_PPM_RAW = 6,
    RASTER_JPEG = 7,
    RASTER_GIF = 8,
    RASTER_IRIS = 9,
    RASTER_RAW_RGB = 10,
    RASTER_TIFF_BIG = 11,
    RASTER_TIFF_LITTLE = 12,
    RASTER_RGBHCI = 13,
    RASTER_TDR = 14
};

// The byte layouts LoadFromMemory accepts.
enum RasterLayout {
    RASTER_LAYOUT_RGB = 0,   // R, G, B
    RASTER_LAYOUT_RGBA = 1,  // R, G, B, A
    RASTER_LAYOUT_BGR = 2,   // B, G, R
    RASTER_LAYOUT_ABGR = 3   // A, B, G, R
};

class RasterBytes;

class Zb_Raster {
public:
    // The most pixels a picture may have (1 GiB of RGBA bytes).
    static constexpr int64_t MaxPixels = PictureLimits::MaxPixels;
    // The largest file LoadFromFile reads.
    static constexpr int64_t MaxFileBytes = PictureLimits::MaxFileBytes;

    Zb_Raster() = default;
    virtual ~Zb_Raster() = default;
    Zb_Raster(const Zb_Raster&) = delete;
    Zb_Raster& operator=(const Zb_Raster&) = delete;

    // Reads the named file: recognises its type, checks it against
    // requiredType (0 accepts any) and decodes it.  0, or -1 with a message
    // on the error stream (none when the file cannot be opened).
    int LoadFromFile(const char* name, int requiredType);
    // The same for a whole file already in memory (bytes, size); name is
    // used in messages only.
    int LoadFromBuffer(const uint8_t* bytes, size_t size, const char* name, int requiredType);
    // Converts width x height pixels of the given layout into the picture.
    // 0, or -1 with a message.
    int LoadFromMemory(const uint8_t* pixels, int width, int height, int layout);

    // Whether LoadFromFile has the decoder process read the named file (a
    // JPEG or a TIFF, while the decoder is in use) rather than this process.
    static bool ReadInDecoder(const char* name, int requiredType = 0);
    // The type a file starting with these bytes has (all of a short file).
    static RasterType Sniff(const uint8_t* head, size_t size);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // The picture, width x height RGBA pixels, or null.
    uint8_t* GetData() const { return data.get(); }
    // Hands the picture over to the caller; the raster is left empty.
    OwnedBytes TakeData();
    // Puts width x height RGBA pixels held in picture (width x height x 4
    // bytes, checked) in place of the old picture; false, leaving the raster
    // as it was, when the sizes disagree.
    bool Adopt(OwnedBytes picture, int width, int height);
    // Where NewPicture takes its memory from when not from new[] (a helper
    // process sizes and maps shared memory here): bytes for a picture, or an
    // empty block when there is none.  Null: new[].
    using PictureMemory = OwnedBytes (*)(size_t bytes, void* context);
    void SetPictureMemory(PictureMemory memory, void* context) {
        pictureMemory = memory;
        pictureContext = context;
    }
    // Told by the JPEG and TIFF readers how far they are: the picture is
    // width x height, its written top rows (the buffer's last) are written,
    // and the reader is about to write the rows above next (written <= next
    // <= height).  It may wait (a decoder that streams the picture waits
    // for the viewer).  Null: nobody is told.
    using RowsReady = void (*)(int width, int height, int written, int next, void* context);
    void SetRowsReady(RowsReady ready, void* context) {
        rowsReady = ready;
        rowsContext = context;
    }
    // Calls the RowsReady given, if any.
    void TellRows(int written, int next) const {
        if (rowsReady) rowsReady(width, height, written, next, rowsContext);
    }
    // Frees the picture; width, height and buffer become 0.
    void Release();

    // For the readers: checks the size (message naming the file when it is
    // refused, answering null), then puts a new picture of that size in place
    // of the old one and answers it.  Out of memory ends the process with
    // exit code 20, unless exitWhenOutOfMemory is false (then null, silent).
    uint8_t* NewPicture(int64_t width, int64_t height, const char* name, bool exitWhenOutOfMemory = true);
    // True when width x height is a picture size this reader accepts.
    static bool SizeAccepted(int64_t width, int64_t height);
    // SizeAccepted, with a message naming the file when the size is refused.
    static bool CheckSize(int64_t width, int64_t height, const char* name);

private:
    // Calls the reader of the recognised type.
    int ReadByType(RasterType type, const uint8_t* bytes, size_t size, const char* name);
    // Hands a JPEG or a TIFF to the installed PictureLibraries; -1 with a
    // message when this process has none.
    int ReadByLibrary(RasterType type, RasterBytes& in, const char* name);

    int32_t width = 0;
    int32_t height = 0;
    OwnedBytes data;
    PictureMemory pictureMemory = nullptr;
    void* pictureContext = nullptr;
    RowsReady rowsReady = nullptr;
    void* rowsContext = nullptr;
};

#endif
