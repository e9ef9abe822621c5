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
#ifndef KV_HELPERS_DECODEPROTOCOL_H
#define KV_HELPERS_DECODEPROTOCOL_H

#include <cstdint>
#include <string>
#include <vector>

#include "helpers/RasterAnswers.h"
#include "helpers/RawGridLayout.h"

// A raster survey as the decoder sends it: whether GDAL opened the file
// (and why not), and what it holds.
struct SurveyAnswer {
    bool opened = false;
    std::string reason;
    RasterSurvey survey;
};

struct DecodeRequest {
    enum class Op {
        Describe,       // the file tests (grid, wide samples, terrain) and the file's survey
        Grid,           // one band's cells in the target frame (ReadGridInFrame)
        PictureSurvey,  // a picture's survey as it is draped (SurveyPicture)
        PictureFrame,   // a picture warped into the target frame (ReadPictureInFrame)
        Picture         // the picture as RGBA bytes, read by the raster image reader
    };
    Op op = Op::Describe;
    std::string path;
    bool internalGeoreference = false;  // a GeoTIFF's own placement only (RasterSource's)
    RasterFrame frame;  // the frame a grid or a picture is wanted in
    int band = 1;
    int64_t maxCells = 0;  // the most cells (or pixels) a read may give
    bool hasPlacement = false;  // a picture's world-file placement, with its reference
    double placement[6] = {0, 1, 0, 0, 0, 1};
    std::string placementReference;
    // Picture: its rows are written into the shared memory a band at a
    // time while the viewer reads them (PictureStream), not all at once.
    bool stream = false;
    // Grid: the asker takes, for a grid read as it stands whose samples
    // lie raw in its file, their layout instead of the samples.
    bool acceptLayout = false;

    std::string Encode() const;
    // False, with the reason, for anything but a well-formed request.
    static bool Parse(const std::string& text, DecodeRequest& out, std::string* reason);

    // The bytes of the file that the request's reader holds whole beside
    // what it makes of it (a picture's file, for the raster image reader),
    // which its decoder is allowed on top of its memory limit; 0 for any
    // other request, or a file that is not a regular one.
    uint64_t FileHeldWhole() const;
};

struct DecodeReply {
    // Layout: no samples, but where they lie in the file (layout), which
    // the asker reads itself.
    enum class Payload { None, Picture, Cells, Layout };

    bool ok = false;     // false: refused, for reason
    std::string reason;  // the refusal in words, without the file's name
    // Describe: the file tests' answers.
    bool hasTests = false;
    bool holdsGrid = false, holdsWideSamples = false, holdsTerrain = false;
    // and, when no GDAL driver could open it, the long name of the one that
    // claims it by its look (the GDAL adapter's DriverClaiming; empty: none).
    std::string claimedBy;
    // Describe and PictureSurvey: the survey.
    bool hasSurvey = false;
    SurveyAnswer survey;
    // Grid and PictureFrame: where the cells or pixels lie, and for a grid
    // its band's no-data value and whether GDAL warped it.
    bool hasPlace = false;
    double gt[6] = {0, 1, 0, 0, 0, 1};
    bool hasNoData = false;
    double noData = 0.0;
    bool warped = false;
    // What the readers in the decoder reported to the message log, to be
    // reported again in the viewer's (at most MaxMessages).
    struct Report {
        bool warning = false;
        std::string file, text;
    };
    std::vector<Report> reports;
    static constexpr int MaxMessages = 64;
    Payload payload = Payload::None;
    int width = 0, height = 0;  // of the payload: pixels, or cells
    uint64_t bytes = 0;         // the payload's length in the shared memory (0 for a layout)
    RawGridLayout layout;       // a Layout payload's, of width x height cells

    std::string Encode() const;
    // False, with the reason, for anything but a well-formed reply whose
    // payload size agrees with its width and height (4 bytes a pixel or a
    // cell) and lies within the limits of the picture reader (a picture)
    // and of maxCells (either, when above 0); a layout must pass its Check
    // and name its data file, if another, plainly (RawGridLayout::PlainFileName).
    static bool Parse(const std::string& text, int64_t maxCells, DecodeReply& out, std::string* reason);

    // The most bytes a reply may have.
    static constexpr size_t MaxBytes = 1 << 20;
};

#endif
