// GdalRaster: the one place the program talks to GDAL, the field's reader of
// georeferenced rasters (GeoTIFF, NetCDF, BAG, ESRI ASCII, GMT grids and the
// rest of its raster drivers).  A thin wrapper: open a file (or bytes held in
// memory), its size and bands, its geotransform, what its spatial reference
// is (a UTM zone, geographic, or something else), a band's no-data value, a
// band read as floats, and a copy warped to a UTM zone.  GDAL's own messages
// never reach the terminal from here: each failing call answers GDAL's reason
// as text, for the caller's message.
#ifndef KV_TEXTURES_GDALRASTER_H
#define KV_TEXTURES_GDALRASTER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GdalRaster {
public:
    enum class Reference { None, Utm, Geographic, Other };

    GdalRaster() = default;
    ~GdalRaster();
    GdalRaster(const GdalRaster&) = delete;
    GdalRaster& operator=(const GdalRaster&) = delete;

    // Opens path as a raster, read-only.  False, with GDAL's reason in
    // *reason, when no raster driver takes it.  internalGeoreference: a
    // GeoTIFF's placement comes from the file itself only, never from a
    // world file beside it.  A container of several rasters and no bands
    // of its own (a NetCDF of several variables) opens as its first
    // subdataset of one band; SubdatasetName then names it.
    bool Open(const std::string& path, std::string* reason = nullptr, bool internalGeoreference = false);
    // Opens size bytes at data (which must outlive the raster) as if they
    // were a file called name; only the drivers listed (GDAL's short names)
    // are tried, so that a fuzzer exercises the ones the program is for.
    bool OpenMemory(const uint8_t* data, size_t size, const std::string& name,
                    const std::vector<std::string>& drivers, std::string* reason = nullptr);
    void Close();
    bool IsOpen() const { return dataset != nullptr; }

    int Width() const;
    int Height() const;
    int BandCount() const;
    // Whether band (1-based) holds 8-bit unsigned samples, as pictures do.
    bool BandIsByte(int band) const;
    // The driver's short name ("GTiff", "netCDF", ...).
    std::string DriverName() const;
    // The subdataset Open chose in a container (GDAL's description of it,
    // e.g. NETCDF:"f.nc":elevation); empty for a plain raster.
    const std::string& SubdatasetName() const { return subdataset; }

    // GDAL's geotransform (pixel-is-area: gt[0], gt[3] are the outer corner
    // of the top-left pixel; x = gt[0] + column * gt[1] + row * gt[2],
    // y = gt[3] + column * gt[4] + row * gt[5]).  False when the file has
    // no georeference.
    bool GeoTransform(double gt[6]) const;

    Reference ReferenceKind() const;
    // For a UTM reference: the zone (1 .. 60) and whether it is a southern
    // zone (northings from a false northing of 10 000 000 m).  0 otherwise.
    int UtmZone(bool* south = nullptr) const;
    // The longitude and latitude (WGS 84) of the raster's centre; false
    // without a reference GDAL can turn into degrees.
    bool CentreLonLat(double& lon, double& lat) const;

    // The band's no-data value; false when it has none.
    bool NoData(int band, double& value) const;
    // Reads the whole band as floats, the top row (gt[3]'s) first.  False,
    // with the reason, on a read error or when the band is larger than
    // maxCells.
    bool ReadBand(int band, std::vector<float>& out, int64_t maxCells, std::string* reason = nullptr) const;

    // This raster warped into the northern UTM zone given (bilinear, square
    // cells of GDAL's choice, cells outside the source NaN), as a virtual
    // raster whose cells are warped when read; it needs this raster open.
    // False, with the reason, when GDAL cannot warp it.
    bool WarpToUtm(int zone, GdalRaster& out, std::string* reason = nullptr) const;

    // Whether GDAL opens path as a raster of one band (a BAG, whose first
    // band is the elevation and its second the uncertainty, counts as one).
    static bool HoldsGrid(const std::string& path);
    // Whether a reason Open gave says only that no GDAL driver knows the
    // file at all (as against a driver that took it and failed).
    static bool NoDriverKnows(const std::string& reason);
    // The long name of the GDAL raster driver that claims the file by its
    // look (its magic bytes, its extension), "" when none does.
    static std::string DriverClaiming(const std::string& path);
    // Whether path is a raster of one band of samples wider than 8 bits
    // with a georeference of its own: an elevation grid, not a picture,
    // whatever its extension.  (A grey picture of 16-bit samples has no
    // georeference inside the file.)
    static bool HoldsWideSingleBand(const std::string& path);

private:
    bool Finish(void* opened, std::string* reason);
    // In a container with no bands of its own: opens instead the first
    // subdataset that has one band; false when none has.
    bool OpenFirstSingleBandSubdataset(const char* const* options);
    void* dataset = nullptr;  // GDALDatasetH
    std::string subdataset;   // the subdataset opened, if any
    std::string memoryName;   // the /vsimem/ file to remove on Close
};

#endif
