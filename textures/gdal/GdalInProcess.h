// GdalInProcess: the GDAL adapter's plain-value reads as the in-process
// raster readers (InProcessRasters), for the programs that read rasters in
// their own process: the decoder's tests, fuzz targets and benchmarks.
#ifndef KV_TEXTURES_GDAL_GDALINPROCESS_H
#define KV_TEXTURES_GDAL_GDALINPROCESS_H

#include "textures/InProcessRasters.h"

namespace GdalInProcess {

// The adapter's table: GdalRaster's file tests, SurveyRaster,
// SurveyPicture, ReadGridInFrame and ReadPictureInFrame.
const InProcessRasters& Table();
// Installs Table() as this process's readers; returns the table replaced.
const InProcessRasters* Install();

}  // namespace GdalInProcess

#endif
