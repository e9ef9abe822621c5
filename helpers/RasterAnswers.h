// RasterAnswers: what the GDAL adapter answers about a raster, as plain
// values: where a raster comes from, the frame it is read into, what it
// holds, and its cells or pixels in a frame.  They cross the decoder's
// protocol, so they live apart from GDAL: the viewer's side reads them
// without linking the library that made them.
#ifndef KV_HELPERS_RASTERANSWERS_H
#define KV_HELPERS_RASTERANSWERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/AdoptableArray.h"
#include "helpers/RawGridLayout.h"

// The reason the GDAL adapter gives when no raster driver takes a file.
constexpr const char* NoRasterDriverReason = "no raster driver of GDAL takes it";
// Whether a reason for a failed open says only that no GDAL driver knows
// the file at all (as against a driver that took it and failed): the
// adapter's own words, or GDAL's.
inline bool NoRasterDriverKnows(const std::string& reason) {
    return reason == NoRasterDriverReason || reason.find("not recognized as") != std::string::npos;
}

// The kind of a raster's spatial reference.
enum class RasterReference { None, Utm, Geographic, Other };

// Where a raster comes from, as plain values: its path (a /vsimem/ name
// for bytes held in memory), the GDAL drivers to try (short names; empty:
// every one) and whether only a GeoTIFF's own georeference counts (never a
// world file beside it).
struct RasterSource {
    std::string path;
    std::vector<std::string> drivers;
    bool internalGeoreference = false;
};

// The frame a raster is read into, as plain values: target, a PROJ
// definition (empty: the raster as it stands); assumedSource, the
// coordinate system to take a raster as when it names none itself (empty:
// none; a raster without one is then never warped).
struct RasterFrame {
    std::string target;
    std::string assumedSource;
    // Only the part within cut (west, south, east, north, in the raster's
    // own coordinates) is warped, when hasCut: a global grid reaches far
    // beyond what one zone of a transverse Mercator can hold.
    bool hasCut = false;
    double cut[4] = {0, 0, 0, 0};
};

// What a raster holds, read without its cells: the plain values the caller
// chooses a frame and a band by.
struct RasterSurvey {
    int width = 0, height = 0, bands = 0;
    bool firstBandByte = false;  // 8-bit samples, as pictures have
    bool picture = false;        // colours, or several bands of 8-bit samples
    std::string driver, subdataset;
    bool hasGeoTransform = false;
    double gt[6] = {0, 1, 0, 0, 0, 1};
    RasterReference reference = RasterReference::None;
    int utmZone = 0;  // 1 .. 60 for a UTM reference, else 0
    bool utmSouth = false;
    std::string referenceName;
    bool hasCentre = false;  // the centre's WGS 84 longitude and latitude
    double centreLon = 0, centreLat = 0;
    std::string heightUnit;   // the first band's unit ("m", "ft", ...), "" when it names none
    bool lonLatAxes = false;  // its axes are named longitude and latitude (NetCDF's attributes)
};
// One band's cells in a frame: GDAL's geotransform of the cells read, the
// values top row first (NaN where a warp found no source), the band's own
// no-data value, and whether GDAL warped them.
struct GridCells {
    int width = 0, height = 0;
    double gt[6] = {0, 1, 0, 0, 0, 1};
    AdoptableArray<float> values;  // new memory, or a decoder's shared memory adopted
    bool hasNoData = false;
    double noData = 0;
    bool warped = false;
};

// The three file tests of a file and the survey of it as it stands, from
// two opens instead of one each: what a decoder answers when it is asked
// to describe a file.
// With rawCells above 0, a grid of at most that many cells whose samples
// lie raw in its file (DescribeRawGrid) is described too, from the same
// open.
struct RasterFileAnswers {
    bool holdsGrid = false, holdsWideSamples = false, holdsTerrain = false;
    bool opened = false;  // SurveyRaster's answer, with its reason
    std::string reason;
    RasterSurvey survey;
    bool raw = false;  // the layout of its samples, and their place (values empty)
    RawGridLayout layout;
    GridCells place;
};
// A picture warped into a frame: RGBA bytes, the top row first, alpha 0
// where the warp found no source, and the geotransform of its pixels.
struct PictureCells {
    int width = 0, height = 0;
    double gt[6] = {0, 1, 0, 0, 0, 1};
    std::vector<uint8_t> rgba;
};
#endif
