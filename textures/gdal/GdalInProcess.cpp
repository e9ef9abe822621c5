// The GDAL adapter as the in-process raster readers; see GdalInProcess.h.
#include "textures/gdal/GdalInProcess.h"

#include "textures/gdal/GdalDrivers.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/gdal/GdalReads.h"

namespace {

// Gives the table a plain three-argument function to point at; the result and any reason pass
// through unchanged.
bool Survey(const RasterSource& source, RasterSurvey& survey, std::string* reason) {
    return SurveyRaster(source, survey, reason);
}

bool Grid(const RasterSource& source, const RasterFrame& frame, int band, int64_t maxCells, GridCells& out,
          std::string* reason) {
    return ReadGridInFrame(source, frame, band, maxCells, out, reason);
}

// Entries are matched by position, and the first three share one signature, so swapping them would
// still compile.
const InProcessRasters Gdal = {
    &GdalRaster::HoldsGrid, &GdalRaster::HoldsWideSamples, &GdalRaster::HoldsTerrain,
    &GdalDrivers::DriverClaiming, &Survey, &SurveyPicture, &Grid, &ReadPictureInFrame,
};

}  // namespace

const InProcessRasters& GdalInProcess::Table() { return Gdal; }

// The table has static storage, so the installed pointer stays valid after this returns.
const InProcessRasters* GdalInProcess::Install() { return InProcessRasters::Install(&Gdal); }
