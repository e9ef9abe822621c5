// The GDAL adapter; see GdalRaster.h.  Every call runs with GDAL's quiet
// error handler pushed, so that its diagnostics become the reasons the
// callers put in their own messages instead of lines on the terminal.
#include "textures/GdalRaster.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <new>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

namespace {

// Reached from the constructor of QuietGdal, so any function that makes one first has the drivers
// registered. call_once makes a second thread wait until the first has finished registering.
void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL's diagnostics are kept, not printed, for the lifetime of one of these.
class QuietGdal {
public:
    // The reset drops messages left by earlier calls, so Reason can only give one raised after
    // this point. For the same reason a nested QuietGdal wipes the outer one's message: read the
    // reason before calling anything that makes another.
    QuietGdal() {
        RegisterDrivers();
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    // A copy would pop a handler it never pushed and unbalance GDAL's stack of handlers.
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;

    // GDAL's last message, or fallback when it gave none.
    static std::string Reason(const char* fallback) {
        const char* message = CPLGetLastErrorMsg();
        return (message && *message) ? message : fallback;
    }
};

// The reason Open gives when GDAL names none.
const char* const NoDriverReason = "no raster driver of GDAL takes it";

// Callers may pass a null reason when they don't want the words.
void SetReason(std::string* reason, const char* fallback) {
    if (reason) *reason = QuietGdal::Reason(fallback);
}

GDALDatasetH Handle(void* dataset) { return static_cast<GDALDatasetH>(dataset); }

// The raster's spatial reference with GDAL's traditional axis order
// (longitude first), or null.
OGRSpatialReferenceH SpatialReference(void* dataset) {
    return dataset ? GDALGetSpatialRef(Handle(dataset)) : nullptr;
}

}  // namespace

GdalRaster::~GdalRaster() { Close(); }

// Harmless on a raster that holds nothing, so each opening method starts with it. The dataset goes
// before the memory file, because GDAL may still read that file until the dataset is closed.
void GdalRaster::Close() {
    if (dataset) {
        QuietGdal quiet;
        GDALClose(Handle(dataset));
        dataset = nullptr;
    }
    subdataset.clear();
    if (!memoryName.empty()) {
        VSIUnlink(memoryName.c_str());
        memoryName.clear();
    }
}

// Takes ownership of opened, which may be null. On null the reason is read first, then Close
// removes the memory file OpenMemory may have made, so a failed opening leaves nothing behind.
bool GdalRaster::Finish(void* opened, std::string* reason) {
    dataset = opened;
    if (!dataset) {
        SetReason(reason, NoDriverReason);
        Close();
        return false;
    }
    return true;
}

bool GdalRaster::Open(const std::string& path, std::string* reason, bool internalGeoreference) {
    Close();
    QuietGdal quiet;
    const char* internal[] = {"GEOREF_SOURCES=INTERNAL", nullptr};
    const char* const* options = internalGeoreference ? internal : nullptr;
    if (!Finish(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options, nullptr), reason))
        return false;
    // A container file can open with no bands of its own and only name subdatasets. The same
    // options go along, so a request for the internal georeference holds for the subdataset too.
    if (BandCount() > 0 || OpenFirstSingleBandSubdataset(options)) return true;
    if (reason) *reason = "it holds no raster of one band";
    Close();
    return false;
}

// Replaces the open container by its first subdataset of exactly one band. When it finds none the
// container stays open, and Open closes it.
bool GdalRaster::OpenFirstSingleBandSubdataset(const char* const* options) {
    // GDAL lists them as SUBDATASET_<n>_NAME=<name>, n from 1; a file names
    // only so many before this gives up.
    char** list = GDALGetMetadata(Handle(dataset), "SUBDATASETS");
    const int maxTried = 64;
    for (int n = 1; list && n <= maxTried; ++n) {
        const char* name = CSLFetchNameValue(list, ("SUBDATASET_" + std::to_string(n) + "_NAME").c_str());
        // The numbers are taken to run without gaps: if 1 and 2 are named but 3 is not, a fourth
        // is never tried.
        if (!name) break;
        GDALDatasetH part = GDALOpenEx(name, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options, nullptr);
        if (part && GDALGetRasterCount(part) == 1) {
            // The name points into the container's own metadata list, which goes with GDALClose,
            // so it is copied first.
            const std::string chosen = name;
            GDALClose(Handle(dataset));
            dataset = part;
            subdataset = chosen;
            return true;
        }
        if (part) GDALClose(part);
    }
    return false;
}

// The bytes are not copied: data must stay valid and unchanged until Close. Only the named drivers
// may try them.
bool GdalRaster::OpenMemory(const uint8_t* data, size_t size, const std::string& name,
                            const std::vector<std::string>& drivers, std::string* reason) {
    Close();
    QuietGdal quiet;
    static int serial = 0;
    // The serial keeps two rasters of the same name apart, and name comes last so that its
    // extension survives: "a.tif" may become "/vsimem/korvel3d_1_a.tif".
    memoryName = "/vsimem/korvel3d_" + std::to_string(++serial) + "_" + name;
    // FALSE leaves ownership of the buffer with the caller, so VSIUnlink won't free it.
    VSILFILE* file = VSIFileFromMemBuffer(memoryName.c_str(), const_cast<GByte*>(data),
                                          static_cast<vsi_l_offset>(size), FALSE);
    if (!file) {
        memoryName.clear();
        SetReason(reason, "GDAL cannot hold the bytes in memory");
        return false;
    }
    // This closes only the handle; the file stays under its name until Close unlinks it.
    VSIFCloseL(file);
    std::vector<const char*> allowed;
    for (const std::string& d : drivers) allowed.push_back(d.c_str());
    // GDAL expects the list to end in a null pointer.
    allowed.push_back(nullptr);
    return Finish(GDALOpenEx(memoryName.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, allowed.data(), nullptr, nullptr),
                  reason);
}

int GdalRaster::Width() const { return dataset ? GDALGetRasterXSize(Handle(dataset)) : 0; }

int GdalRaster::Height() const { return dataset ? GDALGetRasterYSize(Handle(dataset)) : 0; }

int GdalRaster::BandCount() const { return dataset ? GDALGetRasterCount(Handle(dataset)) : 0; }

// Bands count from 1. With nothing open BandCount is 0, so the range check also keeps a null
// dataset from GDAL.
bool GdalRaster::BandIsByte(int band) const {
    if (band < 1 || band > BandCount()) return false;
    return GDALGetRasterDataType(GDALGetRasterBand(Handle(dataset), band)) == GDT_Byte;
}

std::string GdalRaster::DriverName() const {
    if (!dataset) return "";
    GDALDriverH driver = GDALGetDatasetDriver(Handle(dataset));
    const char* name = driver ? GDALGetDriverShortName(driver) : nullptr;
    return name ? name : "";
}

// On false gt may still have been written to: GDAL fills in a default transform when the file has
// none.
bool GdalRaster::GeoTransform(double gt[6]) const {
    if (!dataset) return false;
    QuietGdal quiet;
    if (GDALGetGeoTransform(Handle(dataset), gt) != CE_None) return false;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(gt[i])) return false;
    return true;
}

GdalRaster::Reference GdalRaster::ReferenceKind() const {
    OGRSpatialReferenceH srs = SpatialReference(dataset);
    if (!srs) return Reference::None;
    QuietGdal quiet;
    if (OSRIsGeographic(srs)) return Reference::Geographic;
    int north = 0;
    // The hemisphere is not looked at, so southern zones count as Utm too.
    if (OSRIsProjected(srs) && OSRGetUTMZone(srs, &north) != 0) return Reference::Utm;
    return Reference::Other;
}

int GdalRaster::UtmZone(bool* south) const {
    // Set before any return, so the caller finds a defined value even when the zone is 0.
    if (south) *south = false;
    OGRSpatialReferenceH srs = SpatialReference(dataset);
    if (!srs) return 0;
    QuietGdal quiet;
    int north = 1;
    const int zone = OSRIsProjected(srs) ? OSRGetUTMZone(srs, &north) : 0;
    if (zone < 1 || zone > 60) return 0;
    if (south) *south = !north;
    return zone;
}

bool GdalRaster::CentreLonLat(double& lon, double& lat) const {
    OGRSpatialReferenceH srs = SpatialReference(dataset);
    double gt[6];
    if (!srs || !GeoTransform(gt)) return false;
    QuietGdal quiet;
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(wgs84, "WGS84");
    OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
    // The reference belongs to the dataset; the axis order is changed on a clone so that the
    // dataset's own stays as it was.
    OGRSpatialReferenceH source = OSRClone(srs);
    OSRSetAxisMappingStrategy(source, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH toDegrees = OCTNewCoordinateTransformation(source, wgs84);
    // The transform applied to the middle of the raster. With 100 x 50 cells and gt = {500000, 10,
    // 0, 4000000, 0, -10}, x is 500500 and y is 3999750.
    double x = gt[0] + 0.5 * Width() * gt[1] + 0.5 * Height() * gt[2];
    double y = gt[3] + 0.5 * Width() * gt[4] + 0.5 * Height() * gt[5];
    // PROJ can iterate without end on coordinates far outside any globe.
    if (!(std::fabs(x) <= 1e9 && std::fabs(y) <= 1e9)) return false;
    // OCTTransform overwrites x and y with longitude and latitude; lon and lat are assigned only
    // once these proved finite.
    const bool ok = toDegrees && OCTTransform(toDegrees, 1, &x, &y, nullptr) && std::isfinite(x) && std::isfinite(y);
    if (toDegrees) OCTDestroyCoordinateTransformation(toDegrees);
    OSRDestroySpatialReference(source);
    OSRDestroySpatialReference(wgs84);
    if (!ok) return false;
    lon = x;
    lat = y;
    return true;
}

bool GdalRaster::NoData(int band, double& value) const {
    if (band < 1 || band > BandCount()) return false;
    QuietGdal quiet;
    int has = 0;
    const double v = GDALGetRasterNoDataValue(GDALGetRasterBand(Handle(dataset), band), &has);
    // Without a declared value GDAL still returns a number, so has decides, and value stays
    // untouched.
    if (!has) return false;
    value = v;
    return true;
}

bool GdalRaster::ReadBand(int band, std::vector<float>& out, int64_t maxCells, std::string* reason) const {
    const int64_t w = Width(), h = Height();
    if (band < 1 || band > BandCount() || w < 1 || h < 1) {
        if (reason) *reason = "it has no such band";
        return false;
    }
    // Multiplied in 64 bits: 50000 x 50000 cells would overflow an int. The bound is checked
    // before any memory is asked for, and exactly maxCells is allowed.
    if (w * h > maxCells) {
        if (reason) *reason = "its band of " + std::to_string(w) + " x " + std::to_string(h) + " cells is too large";
        return false;
    }
    try {
        out.assign(static_cast<size_t>(w * h), 0.0f);
    } catch (const std::bad_alloc&) {
        if (reason) *reason = "there is no memory for its band";
        return false;
    }
    QuietGdal quiet;
    // The buffer has the window's own size, so nothing is resampled; the zero spacings mean packed
    // floats, row after row, whatever type the band is stored in.
    const CPLErr err = GDALRasterIO(GDALGetRasterBand(Handle(dataset), band), GF_Read, 0, 0, static_cast<int>(w),
                                    static_cast<int>(h), out.data(), static_cast<int>(w), static_cast<int>(h),
                                    GDT_Float32, 0, 0);
    if (err != CE_None) {
        SetReason(reason, "GDAL could not read its band");
        out.clear();
        return false;
    }
    return true;
}

// The result reads through this raster's dataset, so this one must stay open as long as out is
// used.
bool GdalRaster::WarpToUtm(int zone, GdalRaster& out, std::string* reason) const {
    out.Close();
    if (!dataset || zone < 1 || zone > 60) {
        if (reason) *reason = "no UTM zone to warp it to";
        return false;
    }
    QuietGdal quiet;
    // Zone 33 gives EPSG:32633. The target is the northern frame even for a raster south of the
    // equator.
    const std::string target = "EPSG:" + std::to_string(32600 + zone);
    // A virtual raster: GDAL warps cells only when they are read, so the
    // caller can check the output size before any memory goes to it.
    const char* words[] = {"-of", "VRT", "-t_srs", target.c_str(), "-r", "bilinear", "-ot", "Float32",
                           "-dstnodata", "nan", nullptr};
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(const_cast<char**>(words), nullptr);
    if (!options) {
        SetReason(reason, "GDAL refused the warp options");
        return false;
    }
    GDALDatasetH source = Handle(dataset);
    int usageError = 0;
    GDALDatasetH warped = GDALWarp("", nullptr, 1, &source, options, &usageError);
    GDALWarpAppOptionsFree(options);
    // Still under quiet, so a null result takes GDALWarp's own message as its reason.
    return out.Finish(warped, reason);
}

// A container whose first single-band subdataset Open settled on counts as well, since BandCount
// is then that subdataset's.
bool GdalRaster::HoldsGrid(const std::string& path) {
    GdalRaster raster;
    if (!raster.Open(path)) return false;
    return raster.BandCount() == 1 || (raster.BandCount() >= 1 && raster.DriverName() == "BAG");
}

// Works on the wording, so it needs the reason as Open gave it.
bool GdalRaster::NoDriverKnows(const std::string& reason) {
    return reason == NoDriverReason || reason.find("not recognized as") != std::string::npos;
}

// Identifies without opening: a driver may claim a file that Open then fails on.
std::string GdalRaster::DriverClaiming(const std::string& path) {
    QuietGdal quiet;
    GDALDriverH driver = GDALIdentifyDriverEx(path.c_str(), GDAL_OF_RASTER, nullptr, nullptr);
    const char* name = driver ? GDALGetDriverLongName(driver) : nullptr;
    return name ? name : "";
}

// Opened with the internal georeference only, so a transform from a file beside it doesn't count.
// A 16-bit band with its own transform passes; an 8-bit one does not.
bool GdalRaster::HoldsWideSingleBand(const std::string& path) {
    GdalRaster raster;
    double gt[6];
    if (!raster.Open(path, nullptr, true)) return false;
    return raster.BandCount() == 1 && !raster.BandIsByte(1) && raster.GeoTransform(gt);
}
