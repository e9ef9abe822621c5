// GdalRaster: the one place the program talks to GDAL, the field's reader of
// georeferenced rasters (GeoTIFF, NetCDF, BAG, ESRI ASCII, GMT grids and the
// rest of its raster drivers).  A thin wrapper: open a file (or bytes held in
// memory), its size and bands, its geotransform, what its spatial reference
// is (a UTM zone, geographic, or something else), a band's no-data value, a
// band read as floats, and a copy warped into another frame.  The
// plain-value reads over it (survey a file, read a grid or a picture into a
// frame) are GdalReads'; where a grid's samples lie raw in its file is
// GdalRawGrid's.  GDAL's own messages
// never reach the terminal from here: each failing call answers GDAL's reason
// as text, for the caller's message.
#ifndef KV_TEXTURES_GDAL_GDALRASTER_H
#define KV_TEXTURES_GDAL_GDALRASTER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/AdoptableArray.h"
#include "helpers/RasterAnswers.h"
#include "helpers/RawGridLayout.h"

class GdalRaster {
public:
    using Reference = RasterReference;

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
    // Whether the bands are a picture's: colours (red first, or a palette),
    // or several bands of 8-bit samples.
    bool HoldsPicture() const;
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
    // Where a band's cells go: makes cells count floats of memory of its
    // choosing (a decoder's shared memory); false when there is none.
    // severalWriters: the band is read on several threads at once, which
    // allocate the memory's pages as they write them.
    using CellMemory = bool (*)(size_t count, bool severalWriters, AdoptableArray<float>& cells, void* context);
    // Reads the whole band as floats, the top row (gt[3]'s) first, into
    // cells, whose memory comes from memory when given (null: the cells'
    // own, untouched until read into).  False, with the reason, on a read
    // error or when the band is larger than maxCells.
    bool ReadBand(int band, AdoptableArray<float>& cells, int64_t maxCells, std::string* reason,
                  CellMemory memory = nullptr, void* context = nullptr) const;

    // The coordinate system's own name ("WGS 84 / UTM zone 10N", "NAD83 /
    // BC Albers", ...); "" without one.
    std::string ReferenceName() const;
    // The unit band's values are in, as the file names it ("m", "ft",
    // "US survey foot"); "" when it names none.
    std::string BandUnit(int band) const;
    // Whether the file names its axes longitude and latitude (a NetCDF's
    // coordinate variables: standard_name longitude and latitude, or units
    // degrees_east and degrees_north), as climate tools write them without
    // a coordinate system.
    bool AxesNamedLonLat() const;

    // This raster warped into the frame given (bilinear, square cells of
    // GDAL's choice), as a virtual raster whose cells are warped when read;
    // it needs this raster open.  Grids (picture false) come out as floats
    // with NaN outside the source; pictures as bytes with an alpha band
    // last, 0 outside the source.  With frame.hasCut, only the part of
    // this raster within frame.cut is warped.  False, with the reason, when
    // GDAL cannot (or the cut holds no cell of the raster).
    bool WarpTo(const RasterFrame& frame, bool picture, GdalRaster& out, std::string* reason = nullptr) const;

    // Whether GDAL opens path as a raster of one band (a BAG, whose first
    // band is the elevation and its second the uncertainty, counts as one),
    // or of bands that are not a picture's (HoldsPicture): a stack of grids
    // gives its first.
    static bool HoldsGrid(const std::string& path);
    // Whether path has a georeference of its own and samples wider than 8
    // bits in its first band: elevations, not a picture, whatever its
    // extension.  (A grey picture of 16-bit samples has no georeference
    // inside the file.)
    static bool HoldsWideSamples(const std::string& path);
    // Whether path, opened by itself, is terrain: a georeference of its own
    // and bands that are not a picture's (one band of any sample width, or
    // several that are not colours nor 8-bit).
    static bool HoldsTerrain(const std::string& path);
    // The same tests of a raster open already: IsGrid of one opened as it
    // stands, HasWideSamples and IsTerrain of one opened with its own
    // georeference only.
    bool IsGrid() const;
    bool HasWideSamples() const;
    bool IsTerrain() const;

    // A virtual copy of this raster placed by the geotransform gt, in the
    // coordinate system reference names (any form GDAL reads: WKT, ESRI's
    // .prj text, "EPSG:n"; empty: none).  False, with the reason, when GDAL
    // does not know the system.
    bool PlacedCopy(const double gt[6], const std::string& reference, GdalRaster& out,
                    std::string* reason = nullptr) const;
    // Reads band (1-based) as bytes into out, every step-th byte (rows of
    // Width() * step bytes, the top row first).
    bool ReadBytes(int band, uint8_t* out, int step, std::string* reason = nullptr) const;

    // The size, sample type and blocks of band 1 into layout when the
    // raster has one band whose samples lie in a file as they stand
    // (DescribeRawGrid): a GeoTIFF's (its byte order and identity left to
    // the caller), or an ESRI .hdr labelled or ENVI grid's, whose data file
    // (dataFile, in the opened file's folder) and byte order GDAL names
    // (its identity left to the caller); false otherwise.
    bool RawLayout(RawGridLayout& layout) const;

    // Opens a source: Open, or, with drivers named, only those tried.
    bool OpenSource(const RasterSource& source, std::string* reason = nullptr);
    // A memory file's /vsimem/ path after OpenMemory ("" otherwise).
    const std::string& MemoryPath() const { return memoryName; }

    // Told how far a band's read is (ReadBand), from any thread: whether its
    // cells are warped as they are read, and the percentage of its rows
    // done.  Null (the default): nothing is told.
    using ProgressReport = void (*)(bool warping, int percent);
    static void ReportProgress(ProgressReport report);

private:
    bool Finish(void* opened, std::string* reason);
    // RawLayout of a GeoTIFF, from its table of blocks.
    bool TiffLayout(RawGridLayout& layout) const;
    // RawLayout of a raw-binary grid, from GDAL's layout of it: rows of
    // samples side by side, else false.
    bool RawBinaryLayout(RawGridLayout& layout) const;
    // Reads the whole band as floats into out, shared among threads that
    // each open the file again, when the raster is a large GeoTIFF file;
    // false when it is not, or when any part could not be read (nothing
    // is said: the caller reads it as one).
    bool ReadRowsInParallel(int band, float* out) const;
    // Whether ReadRowsInParallel takes the raster's bands: a large GeoTIFF
    // file opened as a whole.
    bool ReadsInParallel() const;
    // In a container with no bands of its own: opens instead the first
    // subdataset that has one band, else the first that has several;
    // false when none has a band.
    bool OpenFirstSingleBandSubdataset(const char* const* options);
    // Closes the container and keeps part (a GDAL dataset) as the raster,
    // named name; true.
    bool TakeSubdataset(void* part, const std::string& name);
    // Tells the progress report, when there is one, that rows of rows are
    // done.
    void Progress(int64_t done, int64_t rows) const;
    void* dataset = nullptr;  // GDALDatasetH
    bool warpedOnRead = false;  // made by WarpTo: reading its cells warps them
    void* cutSource = nullptr;  // the cut a warped raster reads from, closed after it
    std::string subdataset;   // the subdataset opened, if any
    std::string memoryName;   // the /vsimem/ file to remove on Close
};

#endif
