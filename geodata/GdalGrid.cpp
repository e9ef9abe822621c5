// Terrain grids read through GDAL; see GdalGrid.h.
#include "geodata/GdalGrid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "core/FileCheck.h"
#include "core/Messages.h"
#include "geodata/ConversionGrid.h"
#include "geodata/ConversionMethod.h"
#include "geodata/GutmConversionTarget.h"
#include "scene/MapProjection.h"
#include "scene/ProjectionSpec.h"
#include "scene/UtmZoneTable.h"
#include "textures/Clut.h"
#include "textures/GdalRaster.h"

namespace {

// Metres per degree of latitude, and of longitude at the equator (WGS 84,
// near enough to choose an output spacing).
const double MetresPerDegreeLatitude = 110574.0;
const double MetresPerDegreeLongitude = 111320.0;

}  // namespace

GdalGrid::GdalGrid() {
    // No BEGIN line: the whole file is GDAL's.
    SetFileType("", 1, 0);
}

GdalGrid::~GdalGrid() = default;

Object* GdalGrid::Create() { return new (std::nothrow) GdalGrid(); }

bool GdalGrid::HoldsGrid(const std::string& path) { return GdalRaster::HoldsGrid(path); }

const ObjectTypeRecord* GdalGrid::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::GdalGrid);
    return record;
}

std::string GdalGrid::Name() const { return GetFileName() ? GetFileName() : "grid"; }

int GdalGrid::Refuse(const std::string& text) const {
    std::fprintf(stderr, "%s: %s\n", Name().c_str(), text.c_str());
    std::fflush(stderr);
    Messages::Refuse("", text);
    return 1;
}

bool GdalGrid::GridAligned(const double gt[6]) {
    const double dx = std::fabs(gt[1]), dy = std::fabs(gt[5]);
    return gt[2] == 0.0 && gt[4] == 0.0 && gt[1] > 0.0 && dy > 0.0 && std::fabs(dx - dy) <= 1e-6 * dx;
}

int GdalGrid::Load(FILE* stream) {
    (void)stream;  // GDAL opens the file itself
    std::printf("Loading %s ... \n", Name().c_str());
    std::fflush(stdout);
    GdalRaster raster;
    std::string reason;
    if (!raster.Open(GetFullPath(), &reason)) {
        // GDAL knows no such file at all: say what it is instead.
        if (GdalRaster::NoDriverKnows(reason)) return Refuse(FileCheck::UnknownKind(GetFullPath()));
        return Refuse("cannot be read through GDAL: " + reason);
    }
    if (!raster.SubdatasetName().empty())
        std::printf("%s holds several rasters; reading %s\n", Name().c_str(), raster.SubdatasetName().c_str());
    return LoadRaster(raster);
}

int GdalGrid::LoadRaster(GdalRaster& raster) {
    if (CheckSize(raster) != 0) return 1;
    double gt[6];
    if (!raster.GeoTransform(gt))
        return Refuse("has no georeference (GDAL gives it no geotransform), so it has no place in the scene");
    if (CheckExtent(raster, gt) != 0) return 1;
    int status = 0;
    switch (raster.ReferenceKind()) {
        case GdalRaster::Reference::Geographic:
            // Degrees need not be square: only rotated or east-to-west
            // cells go to GDAL's warper.
            status = gt[2] == 0.0 && gt[4] == 0.0 && gt[1] > 0.0 && gt[5] != 0.0 ? TakeGeographic(raster)
                                                                                  : TakeWarped(raster);
            break;
        case GdalRaster::Reference::Utm: {
            bool south = false;
            const int zone = raster.UtmZone(&south);
            if (!GridAligned(gt)) {
                status = TakeWarped(raster);
                break;
            }
            status = TakeProjected(raster, south ? -UtmSouthFalseNorthing : 0.0);
            if (status == 0) SceneAdoptsZone(zone);
            break;
        }
        case GdalRaster::Reference::None:
            // Metres of no named projection: placed as they stand.
            if (!GridAligned(gt)) {
                status = Refuse("has oblong or rotated cells and no spatial reference to warp them by");
                break;
            }
            std::fprintf(stderr, "%s: has no spatial reference; its coordinates are taken as metres as they stand\n",
                         Name().c_str());
            Messages::Warn("", "has no spatial reference; its coordinates are taken as metres as they stand");
            status = TakeProjected(raster, 0.0);
            break;
        case GdalRaster::Reference::Other:
            status = TakeWarped(raster);
            break;
    }
    if (status != 0) return 1;
    FinishGrid();
    return 0;
}

int GdalGrid::CheckSize(const GdalRaster& raster) {
    const long long w = raster.Width(), h = raster.Height();
    if (raster.BandCount() < 1) return Refuse("holds no raster band (a file of several grids names each as a subdataset)");
    // A BAG's second band is the uncertainty of its first; any other file of
    // several bands is a picture or a stack, not one grid of heights.
    if (raster.BandCount() > 1 && raster.DriverName() != "BAG")
        return Refuse("holds " + std::to_string(raster.BandCount()) + " bands; a terrain grid is one band of heights");
    if (w < 2 || h < 2) return Refuse("is a grid of " + std::to_string(w) + " x " + std::to_string(h) +
                                      " cells; terrain needs at least 2 x 2");
    if (w * h > nodeLimit)
        return Refuse("is a grid of " + std::to_string(w) + " x " + std::to_string(h) + " cells, more than the " +
                      std::to_string(nodeLimit) + " a terrain grid may have");
    return 0;
}

int GdalGrid::CheckExtent(const GdalRaster& raster, const double gt[6]) {
    const double w = raster.Width(), h = raster.Height();
    const bool geographic = raster.ReferenceKind() == GdalRaster::Reference::Geographic;
    // Far beyond any place on Earth in metres or feet; degrees must name a
    // place on the globe.  Coordinates like these also send GDAL's
    // transformations into endless iterations.
    const double limitX = geographic ? 540.0 : MaxCoordinate, limitY = geographic ? 90.0 : MaxCoordinate;
    for (double u : {0.0, w})
        for (double v : {0.0, h}) {
            const double x = gt[0] + u * gt[1] + v * gt[2], y = gt[3] + u * gt[4] + v * gt[5];
            if (!(std::fabs(x) <= limitX && std::fabs(y) <= limitY))
                return Refuse("has a georeference that places it outside the globe (a corner at " + std::to_string(x) +
                              ", " + std::to_string(y) + ")");
        }
    if (gt[1] * gt[5] - gt[2] * gt[4] == 0.0) return Refuse("has cells of no area in its georeference");
    return 0;
}

int GdalGrid::ReadCells(const GdalRaster& raster, Cells& cells) {
    std::string reason;
    if (!raster.ReadBand(1, cells.values, nodeLimit, &reason)) return Refuse("cannot be read: " + reason);
    cells.width = raster.Width();
    cells.height = raster.Height();
    double noData = 0.0;
    const bool hasNoData = raster.NoData(1, noData);
    const float noDataAsFloat = static_cast<float>(noData);
    for (float& v : cells.values) {
        if (!std::isfinite(v) || (hasNoData && (v == noDataAsFloat || double(v) == noData))) {
            v = NoDataValue;
            ++cells.missing;
            continue;
        }
        if (v < cells.lowest) cells.lowest = v;
        if (v > cells.highest) cells.highest = v;
    }
    if (!cells.AnyHeight()) return Refuse("holds no height: every cell is no-data");
    if (cells.missing > 0)
        std::fprintf(stderr, "%s: %lld no-data cells are holes\n", Name().c_str(), cells.missing);
    return 0;
}

int GdalGrid::TakeProjected(const GdalRaster& raster, double northingShift) {
    double gt[6];
    raster.GeoTransform(gt);
    Cells cells;
    if (ReadCells(raster, cells) != 0) return 1;
    GutmGrid& g = Grid();
    g.cols = cells.width;
    g.rows = cells.height;
    g.cellSize = static_cast<float>(gt[1]);
    g.shape = GutmGrid::FullGrid;
    if (!(g.cellSize > 0.0f) || !std::isfinite(g.cellSize)) return Refuse("has cells of no usable size");
    if (AllocateArrays() != 0) return 1;
    // Lowest height at 1: GUTM heights at or below 0 are holes.
    const float zOffset = 1.0f - cells.lowest;
    const bool northUp = gt[5] < 0.0;
    for (int r = 0; r < g.rows; ++r) {
        const int sourceRow = northUp ? g.rows - 1 - r : r;
        const float* in = &cells.values[size_t(sourceRow) * g.cols];
        float* out = &g.heights[size_t(r) * g.cols];
        for (int c = 0; c < g.cols; ++c) out[c] = in[c] == NoDataValue ? 0.0f : in[c] + zOffset;
    }
    g.minHeight = cells.lowest + zOffset;
    g.maxHeight = cells.highest + zOffset;
    // The first node is the centre of the south-western cell.
    const double southRow = northUp ? g.rows - 0.5 : 0.5;
    const double geoRef[3] = {gt[0] + 0.5 * gt[1], gt[3] + southRow * gt[5] + northingShift, -double(zOffset)};
    SetGeoRef(geoRef);
    return 0;
}

int GdalGrid::TakeGeographic(const GdalRaster& raster) {
    double gt[6];
    raster.GeoTransform(gt);
    Cells cells;
    if (ReadCells(raster, cells) != 0) return 1;
    const int w = cells.width, h = cells.height;
    // Coordinates of the cell centres, both ascending: row 0 is the southern
    // row, as a conversion grid has it.
    const bool northUp = gt[5] < 0.0;
    std::vector<float> xs(static_cast<size_t>(w)), ys(static_cast<size_t>(h)), values;
    for (int c = 0; c < w; ++c) xs[size_t(c)] = static_cast<float>(gt[0] + (c + 0.5) * gt[1]);
    for (int r = 0; r < h; ++r) {
        const int sourceRow = northUp ? h - 1 - r : r;
        ys[size_t(r)] = static_cast<float>(gt[3] + (sourceRow + 0.5) * gt[5]);
    }
    if (northUp) {
        values.reserve(cells.values.size());
        for (int r = 0; r < h; ++r) {
            const float* row = &cells.values[size_t(h - 1 - r) * w];
            values.insert(values.end(), row, row + w);
        }
        cells.values.clear();
    } else {
        values = std::move(cells.values);
    }
    ConversionGrid section;
    section.SetFilePath(GetFileName());
    if (!section.Fill(w, h, std::move(xs), std::move(ys), static_cast<float>(gt[1]), static_cast<float>(std::fabs(gt[5])),
                      std::move(values)))
        return Refuse("cannot be taken as a grid of longitudes and latitudes");
    // Output cells no larger than the source's, measured at its centre.
    const double midLatitude = gt[3] + 0.5 * h * gt[5];
    const double dx = std::fabs(gt[1]) * MetresPerDegreeLongitude * std::cos(midLatitude * M_PI / 180.0);
    const double dy = std::fabs(gt[5]) * MetresPerDegreeLatitude;
    const double spacing = std::min(dx > 0.0 ? dx : dy, dy);
    if (!(spacing > 0.0) || !std::isfinite(spacing)) return Refuse("has cells of no usable size");
    GutmGrid& g = Grid();
    g.cols = 0;
    g.rows = 0;
    g.cellSize = static_cast<float>(spacing);
    g.shape = GutmGrid::FullGrid;
    GutmConversionTarget target(*this);
    if (BilinearInterpolation::Instance().Convert(target, section, nullptr) != 0) return 1;
    // A missing source value leaves its neighbourhood non-finite: a hole.
    for (float& v : g.heights)
        if (!std::isfinite(v)) v = 0.0f;
    return 0;
}

int GdalGrid::ZoneFor(const GdalRaster& raster) {
    ConversionScene& scene = ConversionSceneHooks();
    ProjectionSpec* projection = scene.get ? scene.get() : nullptr;
    if (projection && projection->Kind() == PROJ_UTM && projection->Descriptor())
        return int(std::labs(MapProjection::UtmZone(projection->Descriptor())));
    double lon = 0, lat = 0;
    if (!raster.CentreLonLat(lon, lat)) return 0;
    return UtmZoneIndexForLongitude(lon);
}

void GdalGrid::SceneAdoptsZone(int zone) {
    ConversionScene& scene = ConversionSceneHooks();
    if (zone < 1 || zone > 60 || !scene.get || scene.get() || !scene.adopt) return;
    ProjectionSpec::CreateStandardProjections();
    if (UtmZoneTable[zone]) scene.adopt(UtmZoneTable[zone]);
}

int GdalGrid::TakeWarped(const GdalRaster& raster) {
    const int zone = ZoneFor(raster);
    if (zone < 1 || zone > 60)
        return Refuse("has a spatial reference GDAL cannot turn into degrees, so no UTM zone to warp it to");
    GdalRaster warped;
    std::string reason;
    std::printf("Warping %s to UTM zone %d\n", Name().c_str(), zone);
    std::fflush(stdout);
    Messages::Warn("", "warped to UTM zone " + std::to_string(zone) + ": its cells are resampled to square ones");
    if (!raster.WarpToUtm(zone, warped, &reason)) return Refuse("cannot be warped to UTM zone " +
                                                                std::to_string(zone) + ": " + reason);
    double gt[6];
    if (CheckSize(warped) != 0 || !warped.GeoTransform(gt)) return 1;
    if (!GridAligned(gt)) return Refuse("warped to UTM, still has oblong cells");
    if (TakeProjected(warped, 0.0) != 0) return 1;
    SceneAdoptsZone(zone);
    return 0;
}

TextureMap* GdalGrid::MakeOwnColourTable() {
    const GutmGrid& g = Grid();
    if (!g.HasHeights() || !(g.minHeight <= g.maxHeight)) return nullptr;
    double geoRef[3];
    GetGeoRef(geoRef);
    return Clut::NewFitted(g.minHeight + geoRef[2], g.maxHeight + geoRef[2]);
}
