// InProcessRasters: the seam through which RasterFiles reads a raster in
// this process instead of a decoder's, for the rasters no decoder is asked
// about (no decoder in use, a raster held in this process's memory, or
// drivers named).  The viewer itself installs nothing, so that it links no
// decoding library: with the seam empty, such a raster is refused with the
// words of a missing decoder.  The units, fuzz targets and benchmarks that
// read in-process install the GDAL adapter's table (GdalInProcess) first.
#ifndef KV_TEXTURES_INPROCESSRASTERS_H
#define KV_TEXTURES_INPROCESSRASTERS_H

#include <cstdint>
#include <string>

#include "helpers/RasterAnswers.h"

// One function a read, each with the contract of the RasterFiles call of
// the same name.
struct InProcessRasters {
    bool (*holdsGrid)(const std::string& path);
    bool (*holdsWideSamples)(const std::string& path);
    bool (*holdsTerrain)(const std::string& path);
    std::string (*driverClaiming)(const std::string& path);
    bool (*survey)(const RasterSource& source, RasterSurvey& survey, std::string* reason);
    bool (*surveyPicture)(const RasterSource& source, const double* placement, const std::string& placementReference,
                          RasterSurvey& survey, std::string* reason);
    bool (*readGrid)(const RasterSource& source, const RasterFrame& frame, int band, int64_t maxCells,
                     GridCells& out, std::string* reason);
    bool (*readPicture)(const RasterSource& source, const RasterFrame& frame, const double* placement,
                        const std::string& placementReference, int64_t maxPixels, PictureCells& out,
                        std::string* reason);

    // Makes table (which must outlive its use; null: none) the one used;
    // returns the one it replaces.
    static const InProcessRasters* Install(const InProcessRasters* table);
    // The table installed, or null.
    static const InProcessRasters* Installed();
};

#endif
