// The GDAL adapter; see GdalRaster.h.  Every call runs with GDAL's quiet
// error handler pushed, so that its diagnostics become the reasons the
// callers put in their own messages instead of lines on the terminal.
#include "textures/gdal/GdalRaster.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include "core/FileCheck.h"
#include "core/ParallelFor.h"
#include "textures/gdal/GdalDrivers.h"
#include "textures/gdal/QuietGdal.h"
#include "textures/gdal/TiffBlocks.h"

namespace {

// A band of at least this many cells is read on several threads, at most
// this many.
const int64_t ParallelReadCells = int64_t(1) << 22;
const unsigned ParallelReadThreads = 8;

// The progress report of band reads (GdalRaster::ReportProgress).
std::atomic<GdalRaster::ProgressReport> progressReport{nullptr};

// What GDAL's progress callback of one read needs.
struct ReadProgress {
    const GdalRaster* raster;
    int64_t rows;
};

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

void GdalRaster::Close() {
    if (dataset) {
        QuietGdal quiet;
        GDALClose(Handle(dataset));
        dataset = nullptr;
    }
    warpedOnRead = false;
    if (cutSource) {
        QuietGdal quiet;
        GDALClose(Handle(cutSource));
        cutSource = nullptr;
    }
    subdataset.clear();
    if (!memoryName.empty()) {
        VSIUnlink(memoryName.c_str());
        memoryName.clear();
    }
}

bool GdalRaster::Finish(void* opened, std::string* reason) {
    dataset = opened;
    if (!dataset) {
        SetReason(reason, NoRasterDriverReason);
        Close();
        return false;
    }
    return true;
}

// Whether path may be handed to GDAL: a regular file or one of GDAL's own
// names, never a device, a pipe or a folder (GDAL would read the first
// without end and wait on the second); *reason says why not.
static bool MayOpen(const std::string& path, std::string* reason) {
    const std::string problem = FileCheck::Problem(path);
    if (problem.empty() || problem == "No such file") return true;
    if (reason) *reason = problem;
    return false;
}

bool GdalRaster::Open(const std::string& path, std::string* reason, bool internalGeoreference) {
    Close();
    if (!MayOpen(path, reason)) return false;
    QuietGdal quiet;
    const char* internal[] = {"GEOREF_SOURCES=INTERNAL", nullptr};
    const char* const* options = internalGeoreference ? internal : nullptr;
    if (!Finish(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options, nullptr), reason))
        return false;
    if (BandCount() > 0 || OpenFirstSingleBandSubdataset(options)) return true;
    if (reason) *reason = "it holds no raster of one band";
    Close();
    return false;
}

bool GdalRaster::TakeSubdataset(void* part, const std::string& name) {
    GDALClose(Handle(dataset));
    dataset = part;
    subdataset = name;
    return true;
}

bool GdalRaster::OpenFirstSingleBandSubdataset(const char* const* options) {
    // GDAL lists them as SUBDATASET_<n>_NAME=<name>, n from 1; a file names
    // only so many before this gives up.
    // Without one of a single band, the first of several bands (time
    // steps, say) is taken, and the reader says which band.
    char** list = GDALGetMetadata(Handle(dataset), "SUBDATASETS");
    const int maxTried = 64;
    GDALDatasetH several = nullptr;
    std::string severalName;
    for (int n = 1; list && n <= maxTried; ++n) {
        const char* name = CSLFetchNameValue(list, ("SUBDATASET_" + std::to_string(n) + "_NAME").c_str());
        if (!name) break;
        GDALDatasetH part = GDALOpenEx(name, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options, nullptr);
        if (part && GDALGetRasterCount(part) == 1) {
            if (several) GDALClose(several);
            return TakeSubdataset(part, name);
        }
        if (part && !several && GDALGetRasterCount(part) > 1) {
            several = part;
            severalName = name;
        } else if (part) {
            GDALClose(part);
        }
    }
    return several && TakeSubdataset(several, severalName);
}

bool GdalRaster::OpenMemory(const uint8_t* data, size_t size, const std::string& name,
                            const std::vector<std::string>& drivers, std::string* reason) {
    Close();
    QuietGdal quiet;
    static int serial = 0;
    memoryName = "/vsimem/korvel3d_" + std::to_string(++serial) + "_" + name;
    VSILFILE* file = VSIFileFromMemBuffer(memoryName.c_str(), const_cast<GByte*>(data),
                                          static_cast<vsi_l_offset>(size), FALSE);
    if (!file) {
        memoryName.clear();
        SetReason(reason, "GDAL cannot hold the bytes in memory");
        return false;
    }
    VSIFCloseL(file);
    std::vector<const char*> allowed;
    for (const std::string& d : drivers) allowed.push_back(d.c_str());
    allowed.push_back(nullptr);
    return Finish(GDALOpenEx(memoryName.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, allowed.data(), nullptr, nullptr),
                  reason);
}

int GdalRaster::Width() const { return dataset ? GDALGetRasterXSize(Handle(dataset)) : 0; }

int GdalRaster::Height() const { return dataset ? GDALGetRasterYSize(Handle(dataset)) : 0; }

int GdalRaster::BandCount() const { return dataset ? GDALGetRasterCount(Handle(dataset)) : 0; }

bool GdalRaster::BandIsByte(int band) const {
    if (band < 1 || band > BandCount()) return false;
    return GDALGetRasterDataType(GDALGetRasterBand(Handle(dataset), band)) == GDT_Byte;
}

std::string GdalRaster::BandUnit(int band) const {
    if (band < 1 || band > BandCount()) return "";
    const char* unit = GDALGetRasterUnitType(GDALGetRasterBand(Handle(dataset), band));
    return unit ? unit : "";
}

bool GdalRaster::AxesNamedLonLat() const {
    if (!dataset) return false;
    bool east = false, north = false;
    // NetCDF attributes come as "variable#attribute=value".
    for (char** item = GDALGetMetadata(Handle(dataset), nullptr); item && *item; ++item) {
        std::string line = *item;
        const size_t hash = line.find('#'), equals = line.find('=');
        if (hash == std::string::npos || equals == std::string::npos || equals < hash) continue;
        const std::string attribute = line.substr(hash + 1, equals - hash - 1);
        std::string value = line.substr(equals + 1);
        for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (attribute == "standard_name" || attribute == "units" || attribute == "long_name") {
            if (value == "longitude" || value == "degrees_east" || value == "degree_east") east = true;
            if (value == "latitude" || value == "degrees_north" || value == "degree_north") north = true;
        }
    }
    return east && north;
}

std::string GdalRaster::DriverName() const {
    if (!dataset) return "";
    GDALDriverH driver = GDALGetDatasetDriver(Handle(dataset));
    const char* name = driver ? GDALGetDriverShortName(driver) : nullptr;
    return name ? name : "";
}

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
    if (OSRIsProjected(srs) && OSRGetUTMZone(srs, &north) != 0) return Reference::Utm;
    return Reference::Other;
}

int GdalRaster::UtmZone(bool* south) const {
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
    double x = gt[0] + 0.5 * Width() * gt[1] + 0.5 * Height() * gt[2];
    double y = gt[3] + 0.5 * Width() * gt[4] + 0.5 * Height() * gt[5];
    // PROJ can iterate without end on coordinates far outside any globe.
    if (!(std::fabs(x) <= 1e9 && std::fabs(y) <= 1e9)) return false;
    QuietGdal quiet;
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(wgs84, "WGS84");
    OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReferenceH source = OSRClone(srs);
    OSRSetAxisMappingStrategy(source, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH toDegrees = OCTNewCoordinateTransformation(source, wgs84);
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
    if (!has) return false;
    value = v;
    return true;
}

bool GdalRaster::ReadBand(int band, AdoptableArray<float>& cells, int64_t maxCells, std::string* reason,
                          CellMemory memory, void* context) const {
    const int64_t w = Width(), h = Height();
    if (band < 1 || band > BandCount() || w < 1 || h < 1) {
        if (reason) *reason = "it has no such band";
        return false;
    }
    if (w * h > maxCells) {
        if (reason) *reason = "its band of " + std::to_string(w) + " x " + std::to_string(h) + " cells is too large";
        return false;
    }
    const size_t count = static_cast<size_t>(w * h);
    bool given = false;
    try {
        if (memory)
            given = memory(count, ReadsInParallel(), cells, context) && cells.size() == count;
        else
            cells.assign(count, 0.0f), given = true;
    } catch (const std::bad_alloc&) {
        given = false;
    }
    if (!given) {
        cells.clear();
        if (reason) *reason = "there is no memory for its band";
        return false;
    }
    Progress(0, h);
    if (ReadRowsInParallel(band, cells.data())) return true;
    QuietGdal quiet;
    // GDAL tells how far the read (and a warp done by it) is.
    ReadProgress told{this, h};
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.pfnProgress = [](double complete, const char*, void* data) -> int {
        const ReadProgress& p = *static_cast<const ReadProgress*>(data);
        p.raster->Progress(int64_t(std::clamp(complete, 0.0, 1.0) * double(p.rows)), p.rows);
        return TRUE;
    };
    extra.pProgressData = &told;
    const CPLErr err = GDALRasterIOEx(GDALGetRasterBand(Handle(dataset), band), GF_Read, 0, 0, static_cast<int>(w),
                                      static_cast<int>(h), cells.data(), static_cast<int>(w), static_cast<int>(h),
                                      GDT_Float32, 0, 0, &extra);
    if (err != CE_None) {
        SetReason(reason, "GDAL could not read its band");
        cells.clear();
        return false;
    }
    return true;
}

void GdalRaster::ReportProgress(ProgressReport report) { progressReport = report; }

void GdalRaster::Progress(int64_t done, int64_t rows) const {
    const ProgressReport report = progressReport;
    if (report && rows > 0) report(warpedOnRead, int(std::clamp<int64_t>(done * 100 / rows, 0, 100)));
}

bool GdalRaster::ReadsInParallel() const {
    // GDAL's datasets are one thread's each; a GeoTIFF file opened again
    // is another dataset, whose reads libtiff keeps apart.  Other drivers
    // (HDF5 under NetCDF and BAG) share state between datasets.
    if (int64_t(Width()) * Height() < ParallelReadCells || DriverName() != "GTiff" || !subdataset.empty() ||
        !memoryName.empty())
        return false;
    const std::string path = GDALGetDescription(Handle(dataset));
    return !path.empty() && path.rfind("/vsi", 0) != 0;
}

bool GdalRaster::ReadRowsInParallel(int band, float* out) const {
    const int w = Width(), h = Height();
    if (!ReadsInParallel()) return false;
    const std::string path = GDALGetDescription(Handle(dataset));
    // Threads of their own share the reading (the copy from the system's
    // cache and the first touch of every page); a few of them, since the
    // decoder's address space is bounded and each thread's heap takes some.
    const unsigned threads = std::min(ParallelFor::Threads(), ParallelReadThreads);
    std::atomic<bool> failed{false};
    std::atomic<int64_t> rowsDone{0};
    ParallelFor::Run(size_t(h), 64, [&](size_t begin, size_t end) {
        if (failed) return;
        QuietGdal quiet;
        // Rows of an uncompressed file go from the file straight into
        // the cells, not through GDAL's cache of blocks.
        CPLSetThreadLocalConfigOption("GTIFF_DIRECT_IO", "YES");
        const char* drivers[] = {"GTiff", nullptr};
        const char* internal[] = {"GEOREF_SOURCES=INTERNAL", nullptr};
        GDALDatasetH own = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, internal, nullptr);
        const bool same = own && GDALGetRasterXSize(own) == w && GDALGetRasterYSize(own) == h &&
                          GDALGetRasterCount(own) >= band;
        const bool read = same && GDALRasterIO(GDALGetRasterBand(own, band), GF_Read, 0, int(begin), w,
                                               int(end - begin), out + begin * size_t(w), w, int(end - begin),
                                               GDT_Float32, 0, 0) == CE_None;
        if (own) GDALClose(own);
        CPLSetThreadLocalConfigOption("GTIFF_DIRECT_IO", nullptr);
        if (!read) failed = true;
        Progress(rowsDone += int64_t(end - begin), h);
    }, threads);
    // Any failure: the whole band is read again on one dataset, which
    // gives GDAL's reason.
    return !failed;
}

std::string GdalRaster::ReferenceName() const {
    OGRSpatialReferenceH srs = SpatialReference(dataset);
    if (!srs) return "";
    QuietGdal quiet;
    const char* name = OSRGetName(srs);
    std::string own = name ? name : "";
    if (!own.empty() && own != "unknown" && own != "unnamed") return own;
    // A system written as a PROJ string or a bare DEM header has no name:
    // say what it is, its projection method and its datum.
    bool south = false;
    if (const int zone = UtmZone(&south)) return "UTM zone " + std::to_string(zone) + (south ? "S" : "N");
    const char* method = OSRGetAttrValue(srs, "PROJECTION", 0);
    const char* datum = OSRGetAttrValue(srs, "DATUM", 0);
    std::string text = method ? method : (OSRIsGeographic(srs) ? "longitude and latitude" : "a projection");
    if (datum && *datum) text += std::string(" (") + datum + ")";
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

bool GdalRaster::WarpTo(const RasterFrame& frame, bool picture, GdalRaster& out, std::string* reason) const {
    out.Close();
    if (!dataset || frame.target.empty()) {
        if (reason) *reason = "no frame to warp it into";
        return false;
    }
    QuietGdal quiet;
    // A virtual raster: GDAL warps cells only when they are read, so the
    // caller can check the output size before any memory goes to it.
    std::vector<const char*> words = {"-of", "VRT", "-t_srs", frame.target.c_str(), "-r", "bilinear"};
    if (!frame.assumedSource.empty() && !SpatialReference(dataset)) {
        words.push_back("-s_srs");
        words.push_back(frame.assumedSource.c_str());
    }
    if (picture) {
        for (const char* w : {"-ot", "Byte", "-dstalpha"}) words.push_back(w);
    } else {
        // Heights are blended from the four cells around each node, as
        // bilinear interpolation means, however the cell sizes compare:
        // GDAL would otherwise widen its kernel where it thins the cells,
        // and smooth the heights.  Each node's place is transformed exactly,
        // not interpolated along its row (an eighth of a cell off, which on
        // a slope is a wrong height).
        for (const char* w : {"-ot", "Float32", "-dstnodata", "nan", "-wo", "XSCALE=1", "-wo", "YSCALE=1", "-et", "0"})
            words.push_back(w);
    }
    words.push_back(nullptr);
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(const_cast<char**>(words.data()), nullptr);
    if (!options) {
        SetReason(reason, "GDAL refused the warp options");
        return false;
    }
    GDALDatasetH source = Handle(dataset);
    GDALDatasetH cut = nullptr;
    if (frame.hasCut) {
        // A virtual raster of the cells within the cut, which the warp reads
        // from; the warped raster keeps it open.
        std::vector<std::string> texts = {"-of", "VRT", "-projwin"};
        for (int i : {0, 3, 2, 1}) texts.push_back(CPLSPrintf("%.17g", frame.cut[i]));
        std::vector<const char*> cutWords;
        for (const std::string& t : texts) cutWords.push_back(t.c_str());
        cutWords.push_back(nullptr);
        GDALTranslateOptions* cutOptions = GDALTranslateOptionsNew(const_cast<char**>(cutWords.data()), nullptr);
        if (cutOptions) cut = GDALTranslate("", source, cutOptions, nullptr);
        GDALTranslateOptionsFree(cutOptions);
        if (!cut) {
            GDALWarpAppOptionsFree(options);
            SetReason(reason, "GDAL could not cut it to the part the frame holds");
            return false;
        }
        source = cut;
    }
    int usageError = 0;
    GDALDatasetH warped = GDALWarp("", nullptr, 1, &source, options, &usageError);
    GDALWarpAppOptionsFree(options);
    const bool made = out.Finish(warped, reason);
    if (made) {
        out.cutSource = cut;
        out.warpedOnRead = true;
    } else if (cut) {
        GDALClose(cut);
    }
    return made;
}

bool GdalRaster::OpenSource(const RasterSource& source, std::string* reason) {
    if (source.drivers.empty()) return Open(source.path, reason, source.internalGeoreference);
    Close();
    if (!MayOpen(source.path, reason)) return false;
    QuietGdal quiet;
    std::vector<const char*> allowed;
    for (const std::string& d : source.drivers) allowed.push_back(d.c_str());
    allowed.push_back(nullptr);
    const char* internal[] = {"GEOREF_SOURCES=INTERNAL", nullptr};
    return Finish(GDALOpenEx(source.path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, allowed.data(),
                             source.internalGeoreference ? internal : nullptr, nullptr),
                  reason);
}

namespace {

// The raw layout's sample type of a GDAL data type; false for any other.
bool RawSampleOf(GDALDataType type, RawGridLayout::Sample& sample) {
    using Sample = RawGridLayout::Sample;
    switch (type) {
    case GDT_Byte: sample = Sample::Byte; return true;
    case GDT_Int16: sample = Sample::Int16; return true;
    case GDT_UInt16: sample = Sample::UInt16; return true;
    case GDT_Int32: sample = Sample::Int32; return true;
    case GDT_UInt32: sample = Sample::UInt32; return true;
    case GDT_Float32: sample = Sample::Float32; return true;
    case GDT_Float64: sample = Sample::Float64; return true;
    default: return false;
    }
}

// A whole decimal number GDAL gave as text; false for anything else.
bool WholeOf(const char* text, uint64_t& out) {
    if (!text || !*text || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 18)
        return false;
    out = std::strtoull(text, nullptr, 10);
    return true;
}

// Whether the band's samples lie in its file as they stand: no compression,
// every bit of the sample type used, bytes not taken as signed.
bool SamplesStandRaw(GDALDatasetH dataset, GDALRasterBandH band, RawGridLayout::Sample& sample) {
    const char* compression = GDALGetMetadataItem(dataset, "COMPRESSION", "IMAGE_STRUCTURE");
    if (compression && std::strcmp(compression, "NONE") != 0) return false;
    if (!RawSampleOf(GDALGetRasterDataType(band), sample)) return false;
    const char* bits = GDALGetMetadataItem(band, "NBITS", "IMAGE_STRUCTURE");
    if (bits && std::atoi(bits) != 8 * RawGridLayout::SampleBytes(sample)) return false;
    const char* pixels = GDALGetMetadataItem(band, "PIXELTYPE", "IMAGE_STRUCTURE");
    return !pixels || std::strcmp(pixels, "SIGNEDBYTE") != 0;
}

// Each block's offset and length from GDAL's GeoTIFF driver; false when a
// block is missing (a sparse file, which GDAL fills itself).
bool BlocksOf(GDALRasterBandH band, RawGridLayout& layout) {
    const int64_t across = layout.BlocksAcross(), down = layout.BlocksDown();
    if (across * down > int64_t(RawGridLayout::MaxBlocks)) return false;
    layout.blocks.reserve(size_t(across * down));
    for (int64_t y = 0; y < down; ++y)
        for (int64_t x = 0; x < across; ++x) {
            const std::string place = std::to_string(x) + "_" + std::to_string(y);
            RawGridLayout::Block block;
            block.column = int(x);
            block.row = int(y);
            if (!WholeOf(GDALGetMetadataItem(band, ("BLOCK_OFFSET_" + place).c_str(), "TIFF"), block.offset) ||
                !WholeOf(GDALGetMetadataItem(band, ("BLOCK_SIZE_" + place).c_str(), "TIFF"), block.bytes) ||
                block.offset == 0)
                return false;
            layout.blocks.push_back(block);
        }
    return true;
}

}  // namespace

bool GdalRaster::RawLayout(RawGridLayout& layout) const {
    if (BandCount() != 1 || !subdataset.empty() || !memoryName.empty()) return false;
    const std::string driver = DriverName();
    if (driver == "GTiff") return TiffLayout(layout);
    if (driver == "EHdr" || driver == "ENVI") return RawBinaryLayout(layout);
    return false;
}

bool GdalRaster::TiffLayout(RawGridLayout& layout) const {
    QuietGdal quiet;
    GDALRasterBandH band = GDALGetRasterBand(Handle(dataset), 1);
    layout.width = Width();
    layout.height = Height();
    GDALGetBlockSize(band, &layout.blockWidth, &layout.blockHeight);
    if (!SamplesStandRaw(Handle(dataset), band, layout.sample)) return false;
    // libtiff's table in one go where it sees the file as GDAL does, else
    // GDAL's, block by block.
    return TiffBlocks::Read(GDALGetDescription(Handle(dataset)), layout) || BlocksOf(band, layout);
}

bool GdalRaster::RawBinaryLayout(RawGridLayout& layout) const {
    QuietGdal quiet;
    GDALDatasetH handle = Handle(dataset);
    GDALRasterBandH band = GDALGetRasterBand(handle, 1);
    GDALDataset::RawBinaryLayout raw;
    if (!GDALDataset::FromHandle(handle)->GetRawBinaryLayout(raw) || raw.eDataType != GDALGetRasterDataType(band) ||
        !SamplesStandRaw(handle, band, layout.sample))
        return false;
    // GDAL names the data file, or leaves the name empty for the one it
    // opened; it must lie in the opened file's folder, where the viewer
    // looks for it by its name alone.
    const std::string named = GDALGetDescription(handle);
    const std::string file = raw.osRawFilename.empty() ? named : raw.osRawFilename;
    layout.dataFile = file.substr(file.rfind('/') + 1);
    if (named.rfind("/vsi", 0) == 0 || !RawGridLayout::PlainFileName(layout.dataFile) || layout.FileFor(named) != file)
        return false;
    layout.width = Width();
    layout.height = Height();
    layout.bigEndian = !raw.bLittleEndianOrder;
    // Samples side by side in rows that come down the file; any other
    // order (bands between samples, rows upwards) GDAL reads itself.
    if (raw.nPixelOffset != RawGridLayout::SampleBytes(layout.sample) || raw.nLineOffset <= 0) return false;
    return layout.SetRows(uint64_t(raw.nImageOffset), uint64_t(raw.nLineOffset));
}

bool GdalRaster::PlacedCopy(const double gt[6], const std::string& reference, GdalRaster& out,
                            std::string* reason) const {
    out.Close();
    if (!dataset) return false;
    QuietGdal quiet;
    GDALDriverH vrt = GDALGetDriverByName("VRT");
    GDALDatasetH copy = vrt ? GDALCreateCopy(vrt, "", Handle(dataset), FALSE, nullptr, nullptr, nullptr) : nullptr;
    if (!out.Finish(copy, reason)) return false;
    GDALSetGeoTransform(Handle(out.dataset), const_cast<double*>(gt));
    if (reference.empty()) return true;
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    // WKT, "EPSG:n" or a PROJ string; else an ESRI .prj, in either of its
    // forms (ESRI's WKT, or the older keyword lines).
    bool known = OSRSetFromUserInput(srs, reference.c_str()) == OGRERR_NONE;
    if (!known) {
        char** lines = CSLTokenizeString2(reference.c_str(), "\r\n", 0);
        known = lines && OSRImportFromESRI(srs, lines) == OGRERR_NONE;
        CSLDestroy(lines);
    }
    if (known) {
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        GDALSetSpatialRef(Handle(out.dataset), srs);
    }
    OSRDestroySpatialReference(srs);
    if (!known) {
        SetReason(reason, "GDAL does not know its coordinate system");
        out.Close();
    }
    return known;
}

bool GdalRaster::ReadBytes(int band, uint8_t* out, int step, std::string* reason) const {
    if (band < 1 || band > BandCount()) return false;
    QuietGdal quiet;
    const int w = Width(), h = Height();
    const CPLErr err = GDALRasterIO(GDALGetRasterBand(Handle(dataset), band), GF_Read, 0, 0, w, h, out, w, h,
                                    GDT_Byte, step, step * w);
    if (err == CE_None) return true;
    SetReason(reason, "GDAL could not read the picture");
    return false;
}

bool GdalRaster::HoldsPicture() const {
    if (BandCount() < 1) return false;
    const GDALColorInterp first = GDALGetRasterColorInterpretation(GDALGetRasterBand(Handle(dataset), 1));
    // Colours whatever their sample width (ImageMagick writes 16-bit RGB);
    // a palette of one band is a chart, not heights.
    if (first == GCI_RedBand || first == GCI_PaletteIndex) return true;
    return BandCount() > 1 && BandIsByte(1);
}

bool GdalRaster::HoldsGrid(const std::string& path) {
    GdalRaster raster;
    return raster.Open(path) && raster.IsGrid();
}

bool GdalRaster::IsGrid() const {
    if (BandCount() > 1 && DriverName() == "BAG") return true;
    return BandCount() >= 1 && !HoldsPicture();
}

bool GdalRaster::HoldsWideSamples(const std::string& path) {
    GdalRaster raster;
    return raster.Open(path, nullptr, true) && raster.HasWideSamples();
}

bool GdalRaster::HasWideSamples() const {
    double gt[6];
    return BandCount() >= 1 && !BandIsByte(1) && !HoldsPicture() && GeoTransform(gt);
}

bool GdalRaster::HoldsTerrain(const std::string& path) {
    GdalRaster raster;
    return raster.Open(path, nullptr, true) && raster.IsTerrain();
}

bool GdalRaster::IsTerrain() const {
    double gt[6];
    return GeoTransform(gt) && BandCount() >= 1 && !HoldsPicture();
}

