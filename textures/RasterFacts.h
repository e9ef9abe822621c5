// RasterFacts: everything the program asks of a raster file before it reads
// its samples, as plain values: whether GDAL opens it (and why not), its
// size, bands, driver, georeference and no-data value.  A decoder process
// sends these back; the file tests (is it a grid, a wide single band, a
// picture with a placement) read them.
#ifndef KV_TEXTURES_RASTERFACTS_H
#define KV_TEXTURES_RASTERFACTS_H

#include <string>

#include "textures/RasterSource.h"

struct RasterFacts {
    bool opened = false;
    std::string reason;  // why GDAL did not open it
    int width = 0, height = 0, bands = 0;
    bool firstBandIsByte = false;
    std::string driver, subdataset;
    bool hasGeoTransform = false;
    double geoTransform[6] = {0, 1, 0, 0, 0, -1};
    RasterSource::Reference reference = RasterSource::Reference::None;
    int utmZone = 0;
    bool south = false;
    bool hasCentre = false;
    double centreLon = 0.0, centreLat = 0.0;
    bool hasNoData = false;
    double noData = 0.0;

    // The facts of an open raster (band 1's byte-ness and no-data value).
    static RasterFacts Of(const RasterSource& raster);

    // GDAL opens it as a raster of one band (a BAG, whose first band is the
    // elevation and its second the uncertainty, counts as one).
    bool HoldsGrid() const;
    // One band of samples wider than 8 bits with a georeference of its own:
    // an elevation grid, not a picture, whatever its extension.
    bool HoldsWideSingleBand() const;
};

#endif
