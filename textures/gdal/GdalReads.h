// GdalReads: the plain-value reads the loaders and the decoder use, over
// the GDAL adapter (GdalRaster): survey a file, answer its file tests, and
// read a grid or a picture into a frame, warped by GDAL where the frame
// asks.  They touch no scene.
#ifndef KV_TEXTURES_GDAL_GDALREADS_H
#define KV_TEXTURES_GDAL_GDALREADS_H

#include <cstdint>
#include <string>

#include "helpers/RasterAnswers.h"
#include "textures/gdal/GdalRaster.h"

// Opens the source and describes it; false, with the reason, when GDAL
// cannot open it.
bool SurveyRaster(const RasterSource& source, RasterSurvey& survey, std::string* reason = nullptr);

// Answers the three file tests of path and its survey (RasterFileAnswers).
void AnswerFileTests(const std::string& path, RasterFileAnswers& out, int64_t rawCells = 0);

// The survey of a picture as it is draped: placed by placement (a world
// file's geotransform) in the system placementReference names (its .prj),
// or, without a placement, by the file's own georeference.
bool SurveyPicture(const RasterSource& source, const double* placement, const std::string& placementReference,
                   RasterSurvey& survey, std::string* reason = nullptr);

// Reads band (1-based) of the source into the frame: as it stands when the
// frame has no target, else warped by GDAL into it.  False, with the
// reason, when it cannot be opened, warped or read, or when the cells to
// read exceed maxCells.
// memory, when given, is where the cells go (GdalRaster::ReadBand).
bool ReadGridInFrame(const RasterSource& source, const RasterFrame& frame, int band, int64_t maxCells,
                     GridCells& out, std::string* reason = nullptr, GdalRaster::CellMemory memory = nullptr,
                     void* context = nullptr);

// Warps the picture at source into frame.target.  placement, when given,
// is the picture's geotransform (from a world file) and placementReference
// its coordinate system (the text of a .prj beside it, any form GDAL
// reads); without them the file's own georeference and reference are used,
// or frame.assumedSource.  False, with the reason, when GDAL cannot, or the
// warped picture would exceed maxPixels.
bool ReadPictureInFrame(const RasterSource& source, const RasterFrame& frame, const double* placement,
                        const std::string& placementReference, int64_t maxPixels, PictureCells& out,
                        std::string* reason = nullptr);

#endif
