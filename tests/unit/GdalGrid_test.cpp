// Terrain grids read through GDAL: fixtures written by gdal_translate from one
// 4 x 3 grid of negative depths with one no-data cell (tests/data/gdal), in
// UTM and geographic coordinates, and the same grid as ESRI ASCII bytes read
// from memory.  Also which reader a file goes to where extensions are shared.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "geodata/ConversionMethod.h"
#include "geodata/GdalGrid.h"
#include "scene/ObjectTypeRegistry.h"
#include "pose/ProjectionSpec.h"
#include "pose/UtmZoneTable.h"
#include "soundings/SoundingFileReaders.h"
#include "helpers/DecoderClient.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/RasterFiles.h"

namespace {

// The grid of the fixtures, north row first, as ESRI ASCII and GDAL give it:
// cells of 10 m from the corner (400000, 4500000); -9999 is no-data.
const char* const EsriGrid =
    "ncols 4\nnrows 3\nxllcorner 400000\nyllcorner 4500000\ncellsize 10\nNODATA_value -9999\n"
    "-1 -2 -3 -4\n-5 -9999 -7 -8\n-9 -10 -11 -12\n";

// Keeps the scene out of these tests; records the projection it would adopt.
struct NoScene {
    ConversionScene saved = ConversionSceneHooks();
    static ProjectionSpec* adopted;
    NoScene() {
        adopted = nullptr;
        ConversionSceneHooks().get = []() -> ProjectionSpec* { return nullptr; };
        ConversionSceneHooks().adopt = [](ProjectionSpec* p) { adopted = p; };
    }
    ~NoScene() { ConversionSceneHooks() = saved; }
};
ProjectionSpec* NoScene::adopted = nullptr;

struct Loaded {
    int status = 1;
    std::string err;
};

Loaded LoadFile(GdalGrid& grid, const std::string& path) {
    grid.SetFilePath(path.c_str());
    testing::internal::CaptureStderr();
    Loaded out;
    out.status = grid.Read();
    out.err = testing::internal::GetCapturedStderr();
    return out;
}

Loaded LoadBytes(GdalGrid& grid, const std::string& bytes, const char* name) {
    GdalRaster raster;
    Loaded out;
    if (!raster.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, {"AAIGrid"},
                           &out.err))
        return out;
    grid.SetFilePath(name);
    RasterSource source;
    source.path = raster.MemoryPath();
    source.drivers = {"AAIGrid"};
    testing::internal::CaptureStderr();
    out.status = grid.LoadSource(source);
    out.err = testing::internal::GetCapturedStderr();
    return out;
}

// The projected grid node for node: GeoRef at the south-western cell's
// centre, one metre below the lowest depth; heights above it; the no-data
// cell a hole.
void ExpectTheProjectedGrid(GdalGrid& grid) {
    const GutmGrid& g = grid.Grid();
    ASSERT_EQ(g.cols, 4);
    ASSERT_EQ(g.rows, 3);
    EXPECT_FLOAT_EQ(g.cellSize, 10.0f);
    double geoRef[3];
    grid.GetGeoRef(geoRef);
    EXPECT_DOUBLE_EQ(geoRef[0], 400005.0);
    EXPECT_DOUBLE_EQ(geoRef[1], 4500005.0);
    EXPECT_DOUBLE_EQ(geoRef[2], -13.0);
    // Row 0 is the southern row: -9 -10 -11 -12, each 13 m above the GeoRef.
    const float want[3][4] = {{4, 3, 2, 1}, {8, 0, 6, 5}, {12, 11, 10, 9}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(g.Height(r, c), want[r][c]) << r << " " << c;
    EXPECT_FLOAT_EQ(g.minHeight, 1.0f);
    EXPECT_FLOAT_EQ(g.maxHeight, 12.0f);
    // getat answers heights relative to the GeoRef, and nothing over a hole.
    EXPECT_FLOAT_EQ(grid.HeightAt(0.0f, 0.0f, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(grid.HeightAt(30.0f, 20.0f, 0.0f), 9.0f);
    EXPECT_FLOAT_EQ(grid.HeightAt(25.0f, 5.0f, 0.0f), (2 + 1 + 6 + 5) / 4.0f);
    EXPECT_EQ(grid.HeightAt(10.0f, 10.0f, 0.0f), GutmGrid::NoHeight);
    EXPECT_EQ(grid.HeightAt(5.0f, 5.0f, 0.0f), GutmGrid::NoHeight);
}

}  // namespace

TEST(GdalGrid, UtmGeoTiffIsTakenNodeForNode) {
    NoScene scene;
    GdalGrid grid;
    const Loaded loaded = LoadFile(grid, DataFile("gdal/depths_utm.tif"));
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    ExpectTheProjectedGrid(grid);
    EXPECT_NE(loaded.err.find("depths_utm.tif: 1 no-data cells are holes"), std::string::npos) << loaded.err;
    ProjectionSpec::CreateStandardProjections();
    EXPECT_EQ(NoScene::adopted, UtmZoneTable[19]);
}

// A southern UTM zone counts northings from 10 000 km south of the equator;
// the scene's zones count them from the equator, so the grid moves there.
TEST(GdalGrid, SouthernUtmGridLiesInTheSceneFrame) {
    NoScene scene;
    GdalGrid grid;
    const Loaded loaded = LoadFile(grid, DataFile("gdal/depths_utm_south.tif"));
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    double geoRef[3];
    grid.GetGeoRef(geoRef);
    EXPECT_DOUBLE_EQ(geoRef[0], 400005.0);
    EXPECT_DOUBLE_EQ(geoRef[1], 4500005.0 - 10000000.0);
    EXPECT_FLOAT_EQ(grid.Grid().Height(0, 0), 4.0f);
    ProjectionSpec::CreateStandardProjections();
    EXPECT_EQ(NoScene::adopted, UtmZoneTable[19]);
}

// A NetCDF of several variables has no band of its own: its first variable
// of one band is the grid (gdal_translate wrote the depths twice, as Band1
// and Band2).
TEST(GdalGrid, NetcdfOfSeveralVariablesIsReadFromItsFirst) {
    NoScene scene;
    GdalGrid grid;
    grid.SetFilePath(DataFile("gdal/depths_two_variables.nc").c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = grid.Read();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << err;
    ExpectTheProjectedGrid(grid);
    EXPECT_NE(out.find("holds several rasters; reading NETCDF:"), std::string::npos) << out;
    EXPECT_NE(out.find(":Band1"), std::string::npos) << out;
}

// The rows are turned south first in place: an even count of rows (every
// row has a mirror) as well as the odd one of the fixtures.
TEST(GdalGrid, NorthUpRowsAreTurnedInPlace) {
    NoScene scene;
    GdalGrid grid;
    const Loaded loaded = LoadBytes(grid,
                                    "ncols 3\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value -9999\n"
                                    "-1 -2 -3\n-4 -5 -6\n-7 -9999 -9\n-10 -11 -12\n",
                                    "even.asc");
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const GutmGrid& g = grid.Grid();
    ASSERT_EQ(g.rows, 4);
    // South row first, 13 m above each depth; the no-data cell a hole.
    const float want[4][3] = {{3, 2, 1}, {6, 0, 4}, {9, 8, 7}, {12, 11, 10}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(g.Height(r, c), want[r][c]) << r << " " << c;
}

TEST(GdalGrid, EsriAsciiWithoutReferenceIsTakenAsMetres) {
    NoScene scene;
    GdalGrid grid;
    const Loaded loaded = LoadBytes(grid, EsriGrid, "grid.asc");
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    ExpectTheProjectedGrid(grid);
    EXPECT_NE(loaded.err.find("grid.asc: has no spatial reference; its coordinates are taken as metres"),
              std::string::npos)
        << loaded.err;
    EXPECT_EQ(NoScene::adopted, nullptr);
}

// A geographic grid opened by itself is warped by GDAL into the standard UTM
// zone of its centre, floor((lon + 180) / 6) + 1: 19 for -70.08 (the zone
// GIS tools name; a PROJECT AUTO object's rule would give 18).
TEST(GdalGrid, GeographicGridIsWarpedIntoTheStandardZoneOfItsCentre) {
    NoScene scene;
    GdalGrid grid;
    // The same cells, 0.01 degrees each, from (-70.1, 40.1).
    const Loaded loaded = LoadFile(grid, DataFile("gdal/depths_geo.tif"));
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec* zone = UtmZoneTable[19];
    EXPECT_EQ(NoScene::adopted, zone);
    EXPECT_NE(loaded.err.find("depths_geo.tif: reprojected from WGS 84 into the scene's UTM zone 19"),
              std::string::npos)
        << loaded.err;
    const GutmGrid& g = grid.Grid();
    double geoRef[3];
    grid.GetGeoRef(geoRef);
    EXPECT_DOUBLE_EQ(geoRef[2], -13.0);
    // Each output node is the bilinear blend of the four source cells
    // around its place (cell centres at -70.095 + 0.01 i, 40.105 + 0.01 k),
    // 13 m above the GeoRef, or a hole where one of them is no-data.
    const float source[3][4] = {{-9, -10, -11, -12}, {-5, NAN, -7, -8}, {-1, -2, -3, -4}};
    int compared = 0, holes = 0;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            double lon = 0, lat = 0;
            ASSERT_EQ(zone->Unproject(geoRef[0] + c * double(g.cellSize), geoRef[1] + r * double(g.cellSize), &lon,
                                      &lat),
                      0);
            const double fx = (lon + 70.095) / 0.01, fy = (lat - 40.105) / 0.01;
            const int i = int(std::floor(fx)), k = int(std::floor(fy));
            if (i < 0 || k < 0 || i >= 3 || k >= 2) continue;  // GDAL's edges are its own
            const double tx = fx - i, ty = fy - k;
            const double want = (1 - ty) * ((1 - tx) * source[k][i] + tx * source[k][i + 1]) +
                                ty * ((1 - tx) * source[k + 1][i] + tx * source[k + 1][i + 1]) + 13.0;
            if (std::isnan(want)) {
                if (g.Height(r, c) == 0.0f) ++holes;
            } else {
                EXPECT_NEAR(g.Height(r, c), want, 0.05) << r << " " << c;
                ++compared;
            }
        }
    EXPECT_GE(compared, 2);
    EXPECT_GE(holes, 1);
}

TEST(GdalGrid, GridsThatCannotBeTerrainAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"one.asc", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n-5\n", "terrain needs at least 2 x 2"},
        {"empty.asc", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -1\n-1 -1\n-1 -1\n",
         "holds no height: every cell is no-data"},
        {"far.asc", "ncols 2\nnrows 2\nxllcorner 1e30\nyllcorner 0\ncellsize 1\n-5 -5\n-5 -5\n",
         "has a georeference that places it outside the globe"},
        {"vast.asc", "ncols 30000\nnrows 30000\nxllcorner 0\nyllcorner 0\ncellsize 1\n-5\n",
         "cells, more than the 268435456 a terrain grid may have"},
    };
    for (const Case& c : cases) {
        NoScene scene;
        GdalGrid grid;
        const Loaded loaded = LoadBytes(grid, c.bytes, c.name);
        EXPECT_EQ(loaded.status, 1) << c.name;
        EXPECT_NE(loaded.err.find(std::string(c.name) + ": "), std::string::npos) << loaded.err;
        EXPECT_NE(loaded.err.find(c.message), std::string::npos) << c.name << ": " << loaded.err;
    }
    GdalGrid grid;
    const Loaded missing = LoadFile(grid, DataFile("gdal/no_such_grid.tif"));
    EXPECT_EQ(missing.status, 1);
    GdalGrid picture;
    const Loaded rgb = LoadFile(picture, DataFile("gdal/chart_utm.tif"));
    EXPECT_EQ(rgb.status, 1);
    EXPECT_NE(rgb.err.find("chart_utm.tif: holds 3 bands of a picture's colours: a terrain grid is one band of heights"), std::string::npos)
        << rgb.err;
}

TEST(GdalGrid, OnlySquareUnrotatedCellsAreTakenAsTheyStand) {
    struct Case {
        double gt[6];
        bool aligned;
    } cases[] = {
        {{0, 10, 0, 0, 0, -10}, true},
        {{0, 10, 0, 0, 0, 10}, true},              // south-up
        {{0, 10, 0, 0, 0, -10.0000000001}, true},  // rounding of a written file
        {{0, 10, 0, 0, 0, -20}, false},            // oblong
        {{0, 10, 1, 0, 1, -10}, false},            // rotated
        {{0, -10, 0, 0, 0, -10}, false},           // east to west
    };
    for (const Case& c : cases) EXPECT_EQ(GdalGrid::GridAligned(c.gt), c.aligned) << c.gt[1] << " " << c.gt[5];
}

TEST(GdalGrid, WhatTheFileHoldsDecidesItsReader) {
    ScratchDir dir;
    const std::string words = WriteFile(dir.PathOf("words.asc"), "these are\nnot soundings\n");
    const std::string esri = WriteFile(dir.PathOf("grid.asc"), EsriGrid);
    const std::string nc = WriteFile(dir.PathOf("grid.nc"), EsriGrid);
    struct Case {
        std::string path, extension;
        const char* className;
    } cases[] = {
        {DataFile("gdal/sonar.asc"), "asc", "xyz_LatLong"},
        {esri, "asc", "GdalGrid"},
        {words, "asc", "xyz_LatLong"},  // whose reader says what it expected
        {nc, "nc", "GdalGrid"},
        {DataFile("gdal/depths_utm.tif"), "tif", "GdalGrid"},
        {dir.PathOf("x.gutm"), "gutm", "Gutm"},
    };
    for (const Case& c : cases) {
        const ObjectTypeRecord* r = ObjectTypeRegistry::FindForFile(c.path, c.extension);
        ASSERT_NE(r, nullptr) << c.path;
        EXPECT_STREQ(r->className, c.className) << c.path;
    }
}

TEST(LatLongReader, OnlyLinesOfThreeNumbersAreSoundings) {
    ScratchDir dir;
    struct Case {
        const char* text;
        bool holds;
        const char* why;
    } cases[] = {
        {"40.1 -70.2 -35.0\n40.2 -70.3 -36\n", true, ""},
        {"\n  \n40.1 -70.2 -35.0\r\n", true, ""},
        {"ncols 4\nnrows 3\n", false, "line 1 (\"ncols 4\") does not start with three numbers"},
        {"40.1 -70.2 -35.0\n40.1 -70.2\n", false, "line 2 (\"40.1 -70.2\") does not start with three numbers"},
        {"", false, "it holds no line"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(dir.PathOf("s.asc"), c.text);
        std::string why;
        EXPECT_EQ(LatLongReader::HoldsSoundings(path, &why), c.holds) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

// Through the decoder process, every fixture loads (or is refused) exactly
// as it does with GDAL in this process: the same messages, nodes and place.
TEST(GdalGrid, TheDecoderProcessReadsEveryGridAsThisProcessDoes) {
    NoScene noScene;
    ScratchDir dir;
    const std::string esri = WriteFile(dir.PathOf("grid.asc"), EsriGrid);
    const std::string files[] = {DataFile("gdal/depths_utm.tif"), DataFile("gdal/depths_utm_south.tif"),
                                 DataFile("gdal/depths_geo.tif"), DataFile("gdal/depths_two_variables.nc"),
                                 DataFile("gdal/chart_utm.tif"), DataFile("gdal/no_such_grid.tif"), esri};
    for (const std::string& file : files) {
        GdalGrid here, there;
        DecoderClient::Instance().Stop();
        testing::internal::CaptureStdout();
        const Loaded inProcess = LoadFile(here, file);
        const std::string saidHere = testing::internal::GetCapturedStdout();
        DecoderClient::Instance().Use(KV_DECODE, HelperLimits());
        testing::internal::CaptureStdout();
        const Loaded decoded = LoadFile(there, file);
        const std::string saidThere = testing::internal::GetCapturedStdout();
        DecoderClient::Instance().Stop();
        EXPECT_EQ(decoded.status, inProcess.status) << file;
        EXPECT_EQ(decoded.err, inProcess.err) << file;
        EXPECT_EQ(saidThere, saidHere) << file;
        EXPECT_EQ(there.Grid().cols, here.Grid().cols) << file;
        EXPECT_EQ(there.Grid().rows, here.Grid().rows) << file;
        EXPECT_EQ(there.Grid().heights, here.Grid().heights) << file;
        double a[3], b[3];
        here.GetGeoRef(a);
        there.GetGeoRef(b);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b[i], a[i]) << file;
    }
}

// A band of millions of cells is read on several threads, each reading its
// own rows of the file opened again; every cell must come back as GDAL
// wrote it, in this process and through the decoder (whose shared memory
// is populated on several threads too), whatever the GeoTIFF's layout; a
// file cut short is refused, never taken half read.
TEST(GdalGrid, LargeGeoTiffsReadOnSeveralThreadsHoldEveryCellGdalWrote) {
    ScratchDir dir;
    // More cells than the parallel read starts at (1 << 22), and a row
    // count that does not divide evenly among the threads.
    const int w = 2101, h = 2099;
    std::vector<float> values(size_t(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) values[size_t(r) * w + c] = float(r) * 3.25f - float(c) * 0.5f + 100.0f;
    {
        FILE* raw = std::fopen(dir.PathOf("cells.bin").c_str(), "wb");
        ASSERT_TRUE(raw);
        ASSERT_EQ(values.size(), std::fwrite(values.data(), sizeof(float), values.size(), raw));
        std::fclose(raw);
        WriteFile(dir.PathOf("cells.hdr"), "ENVI\nsamples = " + std::to_string(w) + "\nlines = " + std::to_string(h) +
                                               "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\n"
                                               "data type = 4\ninterleave = bsq\nbyte order = 0\n");
    }
    struct Case {
        const char* name;
        const char* options;  // gdal_translate's
        bool whole;           // false: the file is cut short after writing
    };
    const Case cases[] = {
        {"strips.tif", "", true},
        {"tiles.tif", "-co TILED=YES -co COMPRESS=DEFLATE", true},
        {"rows_of_four.tif", "-co BLOCKYSIZE=4 -co COMPRESS=LZW", true},
        {"big_endian_doubles.tif", "-ot Float64 -co ENDIANNESS=BIG", true},
        {"short.tif", "", false},
    };
    for (const Case& c : cases) {
        const std::string tif = dir.PathOf(c.name);
        const std::string command = "gdal_translate -q -a_srs EPSG:32619 -a_ullr 400000 4520990 421010 4500000 " +
                                    std::string(c.options) + " '" + dir.PathOf("cells.bin") + "' '" + tif + "'";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        if (!c.whole) {
            ASSERT_EQ(0, truncate(tif.c_str(), off_t(values.size()) * 2)) << tif;
        }
        RasterSource source;
        source.path = tif;
        for (const bool decoder : {false, true}) {
            if (decoder) DecoderClient::Instance().Use(KV_DECODE, HelperLimits());
            GridCells cells;
            std::string reason;
            const bool read = RasterFiles::ReadGrid(source, RasterFrame(), 1, int64_t(1) << 30, cells, &reason);
            DecoderClient::Instance().Stop();
            const std::string where = std::string(c.name) + (decoder ? " through the decoder" : " in this process");
            if (!c.whole) {
                EXPECT_FALSE(read) << where;
                EXPECT_FALSE(reason.empty()) << where;
                continue;
            }
            ASSERT_TRUE(read) << where << ": " << reason;
            ASSERT_EQ(w, cells.width) << where;
            ASSERT_EQ(h, cells.height) << where;
            ASSERT_EQ(values.size(), cells.values.size()) << where;
            size_t wrong = 0, first = 0;
            for (size_t i = 0; i < values.size(); ++i)
                if (cells.values[i] != values[i] && wrong++ == 0) first = i;
            EXPECT_EQ(0u, wrong) << where << ": first at row " << first / w << ", column " << first % w;
        }
    }
}

// The terrain size limit at its edge: a grid of exactly 268,435,456 nodes
// passes the size check (and is refused later, for the rows its file lacks),
// one a column or a row past it is refused for its size, with its size,
// before any reader allocates its cells.
TEST(GdalGrid, TheSizeLimitHoldsAtItsEdge) {
    struct Case {
        int cols, rows;
        bool overLimit;
    } cases[] = {
        {16384, 16384, false},
        {16385, 16384, true},
        {16384, 16385, true},
        {16385, 16385, true},
    };
    const std::string limitWords = "cells, more than the 268435456 a terrain grid may have";
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.cols) + "x" + std::to_string(c.rows) + ".asc";
        const std::string bytes = "ncols " + std::to_string(c.cols) + "\nnrows " + std::to_string(c.rows) +
                                  "\nxllcorner 0\nyllcorner 0\ncellsize 1\n-5 -6\n";
        NoScene scene;
        GdalGrid grid;
        const Loaded loaded = LoadBytes(grid, bytes, name.c_str());
        EXPECT_EQ(loaded.status, 1) << name;
        const std::string said = "is a grid of " + std::to_string(c.cols) + " x " + std::to_string(c.rows) + " " +
                                 limitWords;
        if (c.overLimit) {
            EXPECT_NE(loaded.err.find(name + ": " + said), std::string::npos) << loaded.err;
        } else {
            EXPECT_EQ(loaded.err.find(limitWords), std::string::npos) << loaded.err;
            EXPECT_EQ(loaded.err.find("too large"), std::string::npos) << loaded.err;
        }
    }
}

// The part of a geographic grid a UTM zone holds: the zone's six degrees
// and a zone either side, 80 S to 84 N, in the grid's own longitudes; a
// grid within it is not cut, one outside it holds none of it.
TEST(GdalGrid, ZoneCutIsThePartTheZoneHolds) {
    struct Case {
        double gt[6];
        int width, height, zone, within;
        double cut[4];
    } cases[] = {
        // The globe in 2-degree cells, in zones 32 (north), 31 and -33 (south).
        {{-180, 2, 0, 90, 0, -2}, 180, 90, 32, 1, {0, -80, 18, 84}},
        {{-180, 2, 0, 90, 0, -2}, 180, 90, 31, 1, {-6, -80, 12, 84}},
        {{-180, 2, 0, 90, 0, -2}, 180, 90, -33, 1, {6, -80, 24, 84}},
        // Longitudes 0 .. 360: zone 1 (middle -177) is read at 183.
        {{0, 2, 0, 90, 0, -2}, 180, 90, 1, 1, {174, -80, 192, 84}},
        // South-up rows, the same part.
        {{-180, 2, 0, -90, 0, 2}, 180, 90, 32, 1, {0, -80, 18, 84}},
        // A survey of a few degrees within the zone: as it stands.
        {{8, 0.01, 0, 47, 0, -0.01}, 300, 200, 32, 0, {0, 0, 0, 0}},
        // Only latitudes beyond 84 N are cut.
        {{4, 0.5, 0, 88, 0, -0.5}, 20, 20, 32, 1, {4, 78, 14, 84}},
        // Far to the east of zone 32.
        {{100, 0.5, 0, 20, 0, -0.5}, 20, 20, 32, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        double cut[4] = {0, 0, 0, 0};
        EXPECT_EQ(c.within, GdalGrid::ZoneCut(c.gt, c.width, c.height, c.zone, cut)) << c.zone << " " << c.gt[0];
        for (int i = 0; i < 4 && c.within > 0; ++i) EXPECT_DOUBLE_EQ(c.cut[i], cut[i]) << c.zone << " " << i;
    }
}
