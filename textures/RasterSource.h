// RasterSource: what the grid reader asks of a georeferenced raster, whether
// GDAL answers in this process (GdalRaster) or a decoder process answered
// already (DecodedRaster, from the plain facts and cells it sent back).
#ifndef KV_TEXTURES_RASTERSOURCE_H
#define KV_TEXTURES_RASTERSOURCE_H

#include <cstdint>
#include <memory>
#include <string>

#include "core/OwnedBytes.h"

class RasterSource {
public:
    enum class Reference { None, Utm, Geographic, Other };

    virtual ~RasterSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int BandCount() const = 0;
    // The driver's short name ("GTiff", "netCDF", ...).
    virtual std::string DriverName() const = 0;
    // The subdataset chosen in a container; empty for a plain raster.
    virtual const std::string& SubdatasetName() const = 0;
    // GDAL's geotransform; false without a georeference.
    virtual bool GeoTransform(double gt[6]) const = 0;
    virtual Reference ReferenceKind() const = 0;
    // A UTM reference's zone (1 .. 60) and hemisphere; 0 otherwise.
    virtual int UtmZone(bool* south = nullptr) const = 0;
    // The raster's centre in WGS 84 degrees; false when unknown.
    virtual bool CentreLonLat(double& lon, double& lat) const = 0;
    virtual bool NoData(int band, double& value) const = 0;
    // Whether the band holds 8-bit unsigned samples.
    virtual bool BandIsByte(int band) const = 0;
    // The whole band as Width() x Height() floats, the top row first, in
    // cells (which it may hand over: ask once).  False with the reason on a
    // read error or when the band has more than maxCells cells.
    virtual bool ReadCells(int band, OwnedBytes& cells, int64_t maxCells, std::string* reason) = 0;
    // The raster warped into the northern UTM zone given (bilinear, cells
    // outside the source NaN); null with the reason when it cannot be.
    virtual std::unique_ptr<RasterSource> WarpedToUtm(int zone, std::string* reason) = 0;
};

#endif
