// DecodeProtocol: the request the viewer sends a decoder process (kv-decode)
// and the reply it reads back.  The reply is outside input like any file: a
// decoder that a hostile file has subverted may write anything, so Parse
// checks every field, every number and every size before the viewer maps a
// byte of shared memory by it.
//
// Both are a line "kv-decode 1" and then fields, each a line "<name>
// <length>" followed by length bytes and a line feed; names are unique and
// known, lengths bounded.  Numbers are decimal text; floating-point numbers
// are finite, but for a no-data value (NaN, often).
#ifndef KV_TEXTURES_DECODEPROTOCOL_H
#define KV_TEXTURES_DECODEPROTOCOL_H

#include <cstdint>
#include <string>

#include "textures/RasterFacts.h"

struct DecodeRequest {
    enum class Op {
        Describe,  // the file's raster facts, as opened and with its internal georeference only
        Grid,      // the facts and one band's cells, in the target frame
        Picture    // the picture as RGBA bytes, read by the raster image reader
    };
    Op op = Op::Describe;
    std::string path;
    // The frame a grid's cells are wanted in: empty for the file's own,
    // "EPSG:<code>" for a projected frame (so far the northern UTM zones,
    // EPSG:32601 .. 32660, which the file is warped into).
    std::string frame;
    int band = 1;
    int64_t maxCells = 0;  // the most cells a grid read may give

    std::string Encode() const;
    // False, with the reason, for anything but a well-formed request.
    static bool Parse(const std::string& text, DecodeRequest& out, std::string* reason);
    // The UTM zone of a frame "EPSG:326zz"; 0 for the file's own frame, -1
    // for a frame this decoder does not know.
    static int FrameZone(const std::string& frame);
    static std::string UtmFrame(int zone);
};

struct DecodeReply {
    enum class Payload { None, Picture, Cells };

    bool ok = false;     // false: refused, for reason
    std::string reason;  // the refusal in words, without the file's name
    bool hasFacts = false, hasInternalFacts = false;
    RasterFacts facts;          // Describe: as opened; Grid: of the raster the cells are in
    RasterFacts internalFacts;  // Describe: with its internal georeference only
    Payload payload = Payload::None;
    int width = 0, height = 0;  // of the payload: pixels, or cells
    uint64_t bytes = 0;         // the payload's length in the shared memory

    std::string Encode() const;
    // False, with the reason, for anything but a well-formed reply whose
    // payload size agrees with its width and height (4 bytes a pixel or a
    // cell) and lies within the limits of the picture reader and of
    // maxCells.
    static bool Parse(const std::string& text, int64_t maxCells, DecodeReply& out, std::string* reason);

    // The most bytes a reply may have.
    static constexpr size_t MaxBytes = 1 << 20;
};

#endif
