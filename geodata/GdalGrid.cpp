// Terrain grids read through GDAL; see GdalGrid.h.
#include "geodata/GdalGrid.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "core/AdoptableArray.h"
#include "core/HeapRetention.h"
#include "core/SlicedWork.h"
#include "core/FileCheck.h"
#include "core/Messages.h"
#include "geodata/ConversionGrid.h"
#include "geodata/ConversionMethod.h"
#include "scene/FrameNotes.h"
#include "pose/ProjectionSpec.h"
#include "scene/SceneFrame.h"
#include "pose/UtmZoneTable.h"
#include "textures/Clut.h"
#include "textures/RasterFiles.h"

GdalGrid::GdalGrid() {
    // No BEGIN line: the whole file is GDAL's.
    SetFileType("", 1, 0);
}

GdalGrid::~GdalGrid() = default;

Object* GdalGrid::Create() { return new (std::nothrow) GdalGrid(); }

bool GdalGrid::HoldsGrid(const std::string& path) { return RasterFiles::HoldsGrid(path); }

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

bool GdalGrid::OpensItsOwnFile() const { return FileCheck::IsGdalName(GetFullPath()); }

int GdalGrid::Load(FILE* stream) {
    (void)stream;  // GDAL opens the file itself
    std::printf("Loading %s ... \n", Name().c_str());
    std::fflush(stdout);
    RasterSource source;
    source.path = GetFullPath();
    return LoadSource(source);
}

int GdalGrid::LoadSource(const RasterSource& source) {
    // The viewer's own steps of the load (the read of a grid as it stands,
    // the taking of its cells) keep the window answering from a quarter of
    // a second after the load began, whatever its decoder took before them.
    SlicedWork steps(source.path);
    RasterSurvey survey;
    std::string reason;
    if (!RasterFiles::Survey(source, survey, &reason)) {
        // GDAL knows no such file at all: say what it is instead.
        if (NoRasterDriverKnows(reason)) return Refuse(FileCheck::UnknownKind(source.path));
        return Refuse("cannot be read through GDAL: " + reason);
    }
    Plan plan;
    // Which of several variables is read is said in the window too: the
    // user chooses another by its GDAL name (NETCDF:"file.nc":variable).
    if (!survey.subdataset.empty()) {
        std::printf("%s holds several rasters; reading %s\n", Name().c_str(), survey.subdataset.c_str());
        plan.notes.push_back({Name(), "holds several rasters; reading " + survey.subdataset});
    }
    // A refusal keeps what was found before it (the variable read, the
    // band taken): the user needs both to choose another.
    const int status = LoadSurveyed(source, survey, plan);
    if (status != 0) FrameNotes::Show(plan.notes);
    return status;
}

int GdalGrid::LoadSurveyed(const RasterSource& source, const RasterSurvey& survey, Plan& plan) {
    std::string reason;
    int band = 1;
    if (CheckSize(survey, band, plan.notes) != 0) return 1;
    if (!survey.hasGeoTransform)
        return Refuse("has no georeference (GDAL gives it no geotransform), so it has no place in the scene");
    if (CheckExtent(survey) != 0) return 1;
    // The scene is asked for its frame before the read and takes the
    // grid's after it; the read itself is plain values in and out.
    if (PlanFrame(survey, SceneProjection(), plan) != 0) return 1;
    if (!plan.frame.target.empty()) {
        std::printf("Warping %s\n", Name().c_str());
        std::fflush(stdout);
    }
    GridCells read;
    if (!RasterFiles::ReadGrid(source, plan.frame, band, nodeLimit, read, &reason))
        return Refuse((plan.frame.target.empty() ? "cannot be read: " : "cannot be warped into the scene's frame: ") +
                      reason);
    // The raster is closed once its cells are read: GDAL's cache of its
    // blocks goes back to the system before the grid's arrays take their memory.
    HeapRetention::ReleaseFreed();
    if (!ToMetres(survey.heightUnit, read, plan.notes)) {
        read.values.clear();
        HeapRetention::ReleaseFreed();
        return Refuse("the load was given up");
    }
    if (TakeProjected(read, plan.northingShift) != 0) return 1;
    SceneAdopts(plan.sceneTakes);
    FrameNotes::Show(plan.notes);
    FinishGrid();
    return 0;
}

double GdalGrid::MetresPerUnit(const std::string& unit) {
    std::string u;
    for (char c : unit)
        if (c != ' ' && c != '_' && c != '-' && c != '.')
            u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (u == "ussurveyfoot" || u == "ussurveyfeet" || u == "usft" || u == "ftus" || u == "surveyfoot" ||
        u == "usfoot" || u == "usfeet")
        return 1200.0 / 3937.0;
    if (u == "ft" || u == "foot" || u == "feet" || u == "internationalfoot" || u == "intlfoot" || u == "ftintl")
        return 0.3048;
    return 1.0;
}

bool GdalGrid::ToMetres(const std::string& unit, GridCells& cells, std::vector<FrameNote>& notes) const {
    const double factor = MetresPerUnit(unit);
    if (factor == 1.0) return true;
    // No-data cells become NaN first (both are holes): the scaled no-data
    // value would not compare equal to the scaled cells.
    const float noData = static_cast<float>(cells.noData);
    float* values = cells.values.data();
    const bool whole = SlicedWork::Run(cells.values.size(), SliceCells, TurnCells, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            float& v = values[i];
            if (cells.hasNoData && v == noData)
                v = std::numeric_limits<float>::quiet_NaN();
            else
                v = static_cast<float>(double(v) * factor);
        }
    }, 50, 50);
    if (!whole) return false;
    notes.push_back({Name(), "heights in feet (\"" + unit + "\") are converted to metres"});
    return true;
}

bool GdalGrid::CornersLookGeographic(const RasterSurvey& survey) {
    const double* gt = survey.gt;
    // Cells of half a degree or less: a grid of metres this close to its
    // origin would have cells of less than half a metre.
    if (!(std::fabs(gt[1]) <= 0.5 && std::fabs(gt[5]) <= 0.5) || gt[2] != 0.0 || gt[4] != 0.0) return false;
    for (double u : {0.0, double(survey.width)})
        for (double v : {0.0, double(survey.height)}) {
            const double x = gt[0] + u * gt[1], y = gt[3] + v * gt[5];
            if (!(x >= -180.0 && x <= 360.0 && y >= -90.0 && y <= 90.0)) return false;
        }
    return true;
}

int GdalGrid::PlanFrame(const RasterSurvey& survey, ProjectionSpec* scene, Plan& plan) const {
    const bool aligned = GridAligned(survey.gt);
    std::string from = survey.referenceName;
    RasterReference reference = survey.reference;
    double centreLon = survey.centreLon;
    bool hasCentre = survey.hasCentre;
    if (reference == RasterReference::None) {
        if (!survey.lonLatAxes && !CornersLookGeographic(survey)) {
            // Metres of no named projection: placed as they stand.
            if (!aligned) return Refuse("has oblong or rotated cells and no spatial reference to warp them by");
            std::fprintf(stderr, "%s: has no spatial reference; its coordinates are taken as metres as they stand\n",
                         Name().c_str());
            return 0;
        }
        plan.notes.push_back(FrameNotes::TakenAsGeographic(Name()));
        plan.frame.assumedSource = "EPSG:4326";
        reference = RasterReference::Geographic;
        from = "WGS 84";
        centreLon = survey.gt[0] + 0.5 * survey.width * survey.gt[1];
        hasCentre = true;
    }
    ProjectionSpec* frame = scene;
    if (reference == RasterReference::Utm) {
        if (!frame) {
            // The grid names its zone: the scene's frame becomes that
            // zone, as the scene's zone specs hold it.
            ProjectionSpec::CreateStandardProjections();
            frame = UtmZoneTable[survey.utmZone];
            plan.sceneTakes = frame;
        }
        if (SceneFrame::ShiftIntoZone(frame, survey.utmZone, survey.utmSouth, plan.northingShift)) {
            if (aligned) return 0;
            // Its own zone with oblong or rotated cells: GDAL resamples
            // them square, which is no reprojection.
            plan.northingShift = 0;
            plan.frame.target = SceneFrame::Definition(frame);
            return 0;
        }
    } else if (!frame) {
        frame = hasCentre ? SceneFrame::StandardZone(centreLon) : nullptr;
        if (!frame) return Refuse("has a spatial reference GDAL cannot turn into degrees, so no UTM zone to warp it to");
        plan.sceneTakes = frame;
    }
    plan.northingShift = 0;
    plan.frame.target = SceneFrame::Definition(frame);
    if (plan.frame.target.empty())
        return Refuse("cannot be warped into the scene's projection " + SceneFrame::Name(frame) +
                      ", which GDAL is not given");
    plan.notes.push_back(FrameNotes::Reprojected(Name(), from, SceneFrame::Name(frame)));
    // A transverse Mercator holds a few degrees either side of its zone: a
    // global grid warped whole comes out with cells of no shape at all.
    const int zone = SceneFrame::UtmZoneOf(frame);
    if (reference == RasterReference::Geographic && zone != 0) {
        double* cut = plan.frame.cut;
        const int within = ZoneCut(survey.gt, survey.width, survey.height, zone, cut);
        if (within < 0)
            return Refuse("lies wholly outside what the scene's " + SceneFrame::Name(frame) +
                          " can hold (its longitudes within 9 degrees of the zone's middle, latitudes 80 S to 84 N)");
        if (within > 0) {
            plan.frame.hasCut = true;
            plan.notes.push_back(FrameNotes::CutToFrame(Name(), SceneFrame::Name(frame), cut[0], cut[1], cut[2], cut[3]));
        }
    }
    return 0;
}

int GdalGrid::ZoneCut(const double gt[6], int width, int height, int zone, double cut[4]) {
    const double x0 = gt[0], x1 = gt[0] + width * gt[1], y0 = gt[3], y1 = gt[3] + height * gt[5];
    const double west = std::min(x0, x1), east = std::max(x0, x1), south = std::min(y0, y1),
                 north = std::max(y0, y1);
    // The zone's middle meridian, in the grid's own longitudes (the one
    // nearest the grid's middle).
    double middle = (std::abs(zone) - 1) * 6.0 - 177.0;
    const double centre = 0.5 * (west + east);
    while (middle - centre > 180.0) middle -= 360.0;
    while (centre - middle > 180.0) middle += 360.0;
    const double w = std::max(west, middle - 9.0), e = std::min(east, middle + 9.0);
    const double s = std::max(south, -80.0), n = std::min(north, 84.0);
    if (!(w < e && s < n)) return -1;
    if (w == west && e == east && s == south && n == north) return 0;
    cut[0] = w;
    cut[1] = s;
    cut[2] = e;
    cut[3] = n;
    return 1;
}

int GdalGrid::CheckSize(const RasterSurvey& survey, int& band, std::vector<FrameNote>& notes) {
    const long long w = survey.width, h = survey.height;
    if (survey.bands < 1)
        return Refuse("holds no raster band (a file of several grids names each as a subdataset)");
    band = 1;
    // A BAG's second band is the uncertainty of its first.  A picture's
    // bands are colours, not heights; any other stack gives its first band.
    if (survey.bands > 1 && survey.driver != "BAG") {
        if (survey.picture)
            return Refuse("holds " + std::to_string(survey.bands) +
                          " bands of a picture's colours: a terrain grid is one band of heights");
        notes.push_back(FrameNotes::BandTaken(Name(), survey.bands, band));
    }
    if (w < 2 || h < 2) return Refuse("is a grid of " + std::to_string(w) + " x " + std::to_string(h) +
                                      " cells; terrain needs at least 2 x 2");
    if (w * h > nodeLimit)
        return Refuse("is a grid of " + std::to_string(w) + " x " + std::to_string(h) + " cells, more than the " +
                      std::to_string(nodeLimit) + " a terrain grid may have");
    return 0;
}

int GdalGrid::CheckExtent(const RasterSurvey& survey) {
    const double* gt = survey.gt;
    const double w = survey.width, h = survey.height;
    const bool geographic = survey.reference == RasterReference::Geographic;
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

int GdalGrid::GivenUp(Cells& cells) const {
    // Nothing of a load given up is kept: its cells go back now.
    cells.values.clear();
    HeapRetention::ReleaseFreed();
    return Refuse("the load was given up");
}

int GdalGrid::TakeCells(GridCells& read, Cells& cells) {
    cells.values = std::move(read.values);
    cells.width = read.width;
    cells.height = read.height;
    const bool hasNoData = read.hasNoData;
    const double noData = read.noData;
    const float noDataAsFloat = static_cast<float>(noData);
    // The scan runs on every core, each chunk keeping its own range.
    std::mutex merge;
    const bool whole = SlicedWork::Run(cells.values.size(), SliceCells, TurnCells, [&](size_t begin, size_t end) {
        float lowest = 1e8f, highest = -1e8f;
        long long missing = 0;
        for (size_t i = begin; i < end; ++i) {
            float& v = cells.values[i];
            if (!std::isfinite(v) || (hasNoData && (v == noDataAsFloat || double(v) == noData))) {
                v = NoDataValue;
                ++missing;
                continue;
            }
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        std::lock_guard<std::mutex> lock(merge);
        cells.lowest = std::min(cells.lowest, lowest);
        cells.highest = std::max(cells.highest, highest);
        cells.missing += missing;
    }, 50, 75);
    if (!whole) return GivenUp(cells);
    if (!cells.AnyHeight()) return Refuse("holds no height: every cell is no-data");
    // A warp leaves the corners of its box empty: only a grid read as it
    // stands counts its holes.
    if (cells.missing > 0 && !read.warped)
        std::fprintf(stderr, "%s: %lld no-data cells are holes\n", Name().c_str(), cells.missing);
    return 0;
}

int GdalGrid::TakeProjected(GridCells& read, double northingShift) {
    double gt[6];
    for (int i = 0; i < 6; ++i) gt[i] = read.gt[i];
    if (!GridAligned(gt)) return Refuse(read.warped ? "warped into the scene's frame, still has oblong cells"
                                                    : "has oblong or rotated cells");
    Cells cells;
    if (TakeCells(read, cells) != 0) return 1;
    GutmGrid& g = Grid();
    g.cols = cells.width;
    g.rows = cells.height;
    g.cellSize = static_cast<float>(gt[1]);
    g.shape = GutmGrid::FullGrid;
    if (!(g.cellSize > 0.0f) || !std::isfinite(g.cellSize)) return Refuse("has cells of no usable size");
    // Lowest height at 1: GUTM heights at or below 0 are holes.  The cells
    // become the heights where they are (rows turned south first, on every
    // core), and the grid adopts them: no second copy of the grid.
    const float zOffset = 1.0f - cells.lowest;
    const bool northUp = gt[5] < 0.0;
    const size_t cols = size_t(g.cols);
    float* values = cells.values.data();
    auto shift = [&](float* row) {
        for (size_t c = 0; c < cols; ++c) row[c] = row[c] == NoDataValue ? 0.0f : row[c] + zOffset;
    };
    const size_t pairs = northUp ? size_t(g.rows) / 2 : 0;
    // A row and its mirror are a pair, so a slice holds half as many rows
    // again where rows are turned.
    const size_t sliceRows = std::max<size_t>(1, SliceCells / cols / (northUp ? 2 : 1));
    const bool whole = SlicedWork::Run(size_t(g.rows) - pairs, sliceRows, std::max<size_t>(1, TurnCells / cols), [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            float* row = values + r * cols;
            if (r < pairs) {
                float* mirror = values + (size_t(g.rows) - 1 - r) * cols;
                std::swap_ranges(row, row + cols, mirror);
                shift(mirror);
            }
            shift(row);
        }
    }, 75, 100);
    if (!whole) return GivenUp(cells);
    AdoptableArray<float> adopted;
    adopted = std::move(cells.values);
    if (g.AdoptHeights(std::move(adopted)) != 0) return 1;
    g.minHeight = cells.lowest + zOffset;
    g.maxHeight = cells.highest + zOffset;
    // The first node is the centre of the south-western cell.
    const double southRow = northUp ? g.rows - 0.5 : 0.5;
    const double geoRef[3] = {gt[0] + 0.5 * gt[1], gt[3] + southRow * gt[5] + northingShift, -double(zOffset)};
    SetGeoRef(geoRef);
    return 0;
}

ProjectionSpec* GdalGrid::SceneProjection() {
    ConversionScene& scene = ConversionSceneHooks();
    return scene.get ? scene.get() : nullptr;
}

void GdalGrid::SceneAdopts(ProjectionSpec* spec) {
    ConversionScene& scene = ConversionSceneHooks();
    if (!spec || !scene.get || scene.get() || !scene.adopt) return;
    scene.adopt(spec);
}

TextureMap* GdalGrid::MakeOwnColourTable() {
    const GutmGrid& g = Grid();
    if (!g.HasHeights() || !(g.minHeight <= g.maxHeight)) return nullptr;
    double geoRef[3];
    GetGeoRef(geoRef);
    return Clut::NewFitted(g.minHeight + geoRef[2], g.maxHeight + geoRef[2]);
}
