// RasterFiles: the one way the program asks about and reads raster files
// that outside libraries decode: the GDAL adapter's plain-value reads (file
// tests, surveys, grids and pictures in a frame) and TIFF and JPEG pictures
// of the raster image reader.  When the decoder process is in use
// (DecoderClient), each runs in a kv-decode, so a library's crash, loop or
// hunger for memory on a hostile file ends that process and becomes a
// refusal naming the file; otherwise, and for rasters held in this
// process's memory (/vsimem/, or drivers named), they run here, through
// the in-process readers installed (InProcessRasters), and are refused
// when none are: the viewer installs none and links no GDAL.  Which
// reader takes a file is decided as before; only where its library runs
// changes.  Each has the contract of the GdalRaster function it stands for.
#ifndef KV_TEXTURES_RASTERFILES_H
#define KV_TEXTURES_RASTERFILES_H

#include <string>

#include "helpers/RasterAnswers.h"
#include "textures/Zb_Raster.h"

namespace RasterFiles {

// GdalRaster::HoldsGrid; a file that stopped the decoder counts as a grid,
// so that the grid reader refuses it with the decoder's words instead of
// the program finding no reader.
bool HoldsGrid(const std::string& path);
// GdalRaster::HoldsWideSamples and HoldsTerrain.
bool HoldsWideSamples(const std::string& path);
bool HoldsTerrain(const std::string& path);

// GdalDrivers::DriverClaiming: which GDAL driver claims the file by its look
// (asked of the decoder too, as probing the drivers reads the file).
std::string DriverClaiming(const std::string& path);

// SurveyRaster, SurveyPicture, ReadGridInFrame and ReadPictureInFrame; a
// decoder's failure gives its words as the reason.
bool Survey(const RasterSource& source, RasterSurvey& survey, std::string* reason = nullptr);
bool SurveyPicture(const RasterSource& source, const double* placement, const std::string& placementReference,
                   RasterSurvey& survey, std::string* reason = nullptr);
bool ReadGrid(const RasterSource& source, const RasterFrame& frame, int band, int64_t maxCells, GridCells& out,
              std::string* reason = nullptr);
bool ReadPicture(const RasterSource& source, const RasterFrame& frame, const double* placement,
                 const std::string& placementReference, int64_t maxPixels, PictureCells& out,
                 std::string* reason = nullptr);

// Whether pictures of libtiff and libjpeg are read by ReadPicture.
bool PicturesInDecoder();
// Reads the picture file name (a TIFF or JPEG) in the decoder into raster,
// adopting the decoder's memory.  0, or -1 after a message naming the file
// on the error stream (the reader's own messages come before it).
int ReadPicture(const char* name, Zb_Raster& raster);

}  // namespace RasterFiles

#endif
