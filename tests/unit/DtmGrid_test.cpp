// USGS DEM reader: placement, scaling, array size, variants and refusals.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "geodata/Dtm.h"
#include "geodata/DtmGrid.h"
#include "pose/UtmZoneTable.h"
#include "TestFiles.h"

namespace {

std::string Fixed(const std::string& s, size_t width) {
    std::string out = s.substr(0, width);
    return std::string(width - out.size(), ' ') + out;
}
std::string I6(long v) { return Fixed(std::to_string(v), 6); }
// A real number as the format writes it: 24 characters, D exponent.
std::string D24(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%24.15E", v);
    std::string s = buf;
    for (char& c : s)
        if (c == 'E') c = 'D';
    return s;
}
std::string E12(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12.6E", v);
    return buf;
}

struct DemProfile {
    std::vector<int> elevations;
    double y0 = 162000;
    int id = 0;  // 0: its position + 1
};

// A 1-degree style DEM in arc-seconds: profiles 3" apart from x = -432000,
// elevations 3" apart from y = 162000.  Records are 1024-byte blocks.
std::vector<std::string> DemBlocks(const std::vector<DemProfile>& profiles, int declaredProfiles = -1) {
    std::vector<std::string> blocks;
    const double swX = -432000, swY = 162000;
    const double neX = swX + 3.0 * (profiles.size() - 1);
    const double neY = swY + 3.0 * (profiles[0].elevations.size() - 1);
    int lo = 1 << 30, hi = -(1 << 30);
    for (const DemProfile& p : profiles)
        for (int v : p.elevations) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    std::string a = Fixed("TINY TEST DEM", 144).substr(0);
    a = std::string("TINY TEST DEM") + std::string(131, ' ');
    a += I6(1) + I6(1) + I6(0) + I6(0);
    for (int i = 0; i < 15; ++i) a += D24(0.0);
    a += I6(3) + I6(2) + I6(4);
    a += D24(swX) + D24(swY) + D24(swX) + D24(neY) + D24(neX) + D24(neY) + D24(neX) + D24(swY);
    a += D24(lo) + D24(hi) + D24(0.0);
    a += I6(0);
    a += E12(3.0) + E12(3.0) + E12(1.0);
    a += I6(1) + I6(declaredProfiles < 0 ? long(profiles.size()) : declaredProfiles);
    a.resize(1024, ' ');
    blocks.push_back(a);
    for (size_t p = 0; p < profiles.size(); ++p) {
        const DemProfile& pr = profiles[p];
        std::string b = I6(1) + I6(pr.id ? pr.id : long(p + 1)) + I6(long(pr.elevations.size())) + I6(1);
        b += D24(swX + 3.0 * p) + D24(pr.y0) + D24(0.0) + D24(lo) + D24(hi);
        for (int v : pr.elevations) {
            std::string e = I6(v);
            if ((b.size() % 1024) + 6 > 1020) b.resize((b.size() / 1024 + 1) * 1024, ' ');
            b += e;
        }
        b.resize((b.size() + 1023) / 1024 * 1024, ' ');
        for (size_t i = 0; i < b.size(); i += 1024) blocks.push_back(b.substr(i, 1024));
    }
    return blocks;
}

std::string Join(const std::vector<std::string>& blocks, const std::string& end, bool trim) {
    std::string out;
    for (std::string b : blocks) {
        if (trim)
            while (!b.empty() && b.back() == ' ') b.pop_back();
        out += b + end;
    }
    return out;
}

std::vector<DemProfile> Fixture() {
    // Profile 0 holds 10, 20, 30 from south to north.
    std::vector<DemProfile> p(4);
    p[0].elevations = {10, 20, 30};
    for (int i = 1; i < 4; ++i) p[i].elevations = {1000 + 100 * i, 1010 + 100 * i, 1020 + 100 * i};
    return p;
}

int ReadDem(DtmGrid& g, const std::string& text, std::string* err = nullptr) {
    FILE* f = StreamOf(text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int r = g.Read(f, "tiny.dem");
    testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    std::fclose(f);
    return r;
}

}  // namespace

TEST(DtmGrid, ProfilesAreColumnsFromSouthToNorth) {
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(Fixture()), "", false)));
    // Four profiles west to east are the columns, three elevations south to
    // north the rows.
    EXPECT_EQ(4, g.Columns());
    EXPECT_EQ(3, g.Rows());
    EXPECT_EQ(DtmGrid::Geographic, g.referenceSystem);
    EXPECT_FLOAT_EQ(92.66244f, g.gridCell);
    EXPECT_FLOAT_EQ(1.0f, g.heightScale);
    // Heights in metres; the first elevation of a profile is its southern end.
    EXPECT_FLOAT_EQ(10, g.Height(0, 0));
    EXPECT_FLOAT_EQ(20, g.Height(1, 0));
    EXPECT_FLOAT_EQ(30, g.Height(2, 0));
    EXPECT_FLOAT_EQ(1100, g.Height(0, 1));
    EXPECT_FLOAT_EQ(1320, g.Height(2, 3));
    // The south-west node, and the nodes 3" apart in x and y.
    EXPECT_DOUBLE_EQ(-432000, g.originX);
    EXPECT_DOUBLE_EQ(162000, g.originY);
    EXPECT_DOUBLE_EQ(-431991, g.FileX(3));
    EXPECT_DOUBLE_EQ(162006, g.FileY(2));
    EXPECT_FLOAT_EQ(1320, g.maxElevation);
    EXPECT_FLOAT_EQ(10, g.minElevation);
    EXPECT_FLOAT_EQ(1320, g.highestHeight);
    EXPECT_FLOAT_EQ(10, g.lowestHeight);
}

TEST(DtmGrid, ResolutionsUnitsAndDatumScaleTheHeights) {
    struct Case {
        const char* units;  // elevation units code, six characters at 534
        const char* z;      // z resolution, twelve characters at 840
        double datum;       // local datum elevation of every profile
        float scale, first;
    } cases[] = {
        {"     2", "1.000000E+00", 0, 1.0f, 10.0f},
        {"     2", "5.000000E-01", 0, 0.5f, 5.0f},
        {"     1", "1.000000E+00", 0, 0.3048f, 3.048f},
        {"     2", "2.000000E+00", 100, 2.0f, 120.0f},
    };
    for (const Case& c : cases) {
        std::string text = Join(DemBlocks(Fixture()), "", false);
        text.replace(534, 6, c.units);
        text.replace(840, 12, c.z);
        for (size_t at = 1024; at < text.size(); at += 1024) text.replace(at + 72, 24, D24(c.datum));
        DtmGrid g;
        std::string err;
        ASSERT_EQ(0, ReadDem(g, text, &err)) << err;
        EXPECT_FLOAT_EQ(c.scale, g.heightScale) << c.z;
        EXPECT_FLOAT_EQ(c.first, g.Height(0, 0)) << c.z << " " << c.datum;
    }
}

TEST(DtmGrid, NormalsFollowTheNodeSpacing) {
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(Fixture()), "", false)));
    g.SetSpacing(30.0f, 20.0f);
    EXPECT_FLOAT_EQ(90.0f, g.NodeX(1, 3));
    EXPECT_FLOAT_EQ(40.0f, g.NodeY(2, 1));
    // The cross product of the edges east and north: (-dh/dx, -dh/dy, 1).
    auto expect = [&](int r, int c, int fr, int fc) {
        float ex = g.Height(fr, fc + 1) - g.Height(fr, fc), ny = g.Height(fr + 1, fc) - g.Height(fr, fc);
        float x = -ex * 20.0f, y = -30.0f * ny, z = 600.0f;
        float len = std::sqrt(x * x + y * y + z * z);
        EXPECT_EQ(int16_t(x / len * 32767.0f), g.Normal(r, c)[0]) << r << " " << c;
        EXPECT_EQ(int16_t(y / len * 32767.0f), g.Normal(r, c)[1]) << r << " " << c;
        EXPECT_EQ(int16_t(z / len * 32767.0f), g.Normal(r, c)[2]) << r << " " << c;
    };
    expect(0, 0, 0, 0);
    expect(1, 1, 1, 1);
    expect(1, 3, 1, 2);  // last column copies its neighbour
    expect(2, 0, 1, 0);  // last row copies the one before
    // The climb from profile 0 to profile 1 faces west.
    EXPECT_LT(g.Normal(0, 0)[0], 0);
}

TEST(DtmGrid, PrintsTheLoaderLines) {
    DtmGrid g;
    std::string text = Join(DemBlocks(Fixture()), "", false);
    FILE* f = StreamOf(text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, g.Read(f, "tiny.dem"));
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    for (const char* s : {"TINY TEST DEM", "Max: 1320  Min: 10\n", "xres: 3 yres: 3 zres: 1\n", "VERT_S: 1, gridcell: 92.6624\n",
                          "Heightscale:  1\n", "Allocating 4 x 3 array.\n", "\nDone loading.\n"})
        EXPECT_NE(std::string::npos, out.find(s)) << s << "\n" << out;
    for (const char* s : {"pattern code 1\n", "units code 3\n", "Long:  -432000  -431991\n", "Lat:   162000  162006\n",
                          "Gridcellsize  :92.6624\n"})
        EXPECT_NE(std::string::npos, err.find(s)) << s << "\n" << err;
}

TEST(DtmGrid, LineEndVariantsReadTheSame) {
    DtmGrid plain;
    ASSERT_EQ(0, ReadDem(plain, Join(DemBlocks(Fixture()), "", false)));
    struct Case { const char* end; bool trim; } cases[] = {{"\n", false}, {"\r\n", false}, {"\n", true}, {"\r\n", true}};
    for (const Case& c : cases) {
        DtmGrid g;
        ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(Fixture()), c.end, c.trim))) << c.trim;
        EXPECT_EQ(plain.heights, g.heights);
        EXPECT_EQ(plain.normals, g.normals);
    }
}

TEST(DtmGrid, LongProfilesSpreadOverManyBlocks) {
    std::vector<DemProfile> p(3);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 400; ++k) p[i].elevations.push_back(k + i);
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(p), "\n", false)));
    EXPECT_EQ(400, g.Rows());
    EXPECT_FLOAT_EQ(399, g.Height(399, 0));
    EXPECT_FLOAT_EQ(2, g.Height(0, 2));
}

TEST(DtmGrid, ProfilesOfDifferentLengthArePlacedByTheirStart) {
    std::vector<DemProfile> p = Fixture();
    // Profile 2 starts 3" north of the others and holds two elevations.
    p[2].elevations = {500, 600};
    p[2].y0 = 162003;
    // Profile 1 runs one elevation further north.
    p[1].elevations.push_back(1150);
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(p), "\n", false)));
    ASSERT_EQ(4, g.Rows());
    // Rows run south to north; missing ends repeat the nearest elevation.
    EXPECT_FLOAT_EQ(1150, g.Height(3, 1));
    EXPECT_FLOAT_EQ(1100, g.Height(0, 1));
    EXPECT_FLOAT_EQ(600, g.Height(3, 2));  // northern end padded
    EXPECT_FLOAT_EQ(600, g.Height(2, 2));
    EXPECT_FLOAT_EQ(500, g.Height(1, 2));
    EXPECT_FLOAT_EQ(500, g.Height(0, 2));  // southern end padded
    EXPECT_FLOAT_EQ(30, g.Height(3, 0));
    EXPECT_FLOAT_EQ(10, g.Height(0, 0));
}

TEST(DtmGrid, VoidElevationsTakeTheirNeighbour) {
    std::vector<DemProfile> p = Fixture();
    p[1].elevations = {1100, -32767, 1120};
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(p), "", false)));
    EXPECT_TRUE(g.Height(1, 1) == 1100 || g.Height(1, 1) == 1120) << g.Height(1, 1);
}

TEST(DtmGrid, WhatTheFormatDoesNotAllowIsRefused) {
    struct Case { std::string text; const char* message; } cases[] = {
        {"short file\n", "type A record holds"},
        {Join(DemBlocks(Fixture()), "", false).substr(0, 1024 + 1024 + 300), "the file ends before profile 3 of 4"},
        {Join(DemBlocks(Fixture()), "", false).substr(0, 1024 + 150), "the file ends in profile 1 of 4"},
        {Join(DemBlocks(Fixture(), 0), "", false), "0 profiles"},
        {Join(DemBlocks(Fixture(), 9), "", false), "the file ends before profile 5 of 9"},
        {Join(DemBlocks(Fixture()), "", false).replace(816, 12, "1.000000E-44"),
         "the resolutions give no usable grid cell"},
        {Join(DemBlocks(Fixture()), "", false).replace(840, 12, "0.000000E+00"),
         "the x, y and z resolutions must be positive"},
        {Join(DemBlocks(Fixture()), "", false).replace(156, 6, "     2"),
         "planimetric reference system 2 is not read"},
        {Join(DemBlocks(Fixture()), "", false).replace(156, 12, "     1    61").replace(528, 6, "     2"),
         "UTM zone 61"},
        {Join(DemBlocks(Fixture()), "", false).replace(156, 12, "     1    10"),
         "UTM coordinates in units code 3"},
        {Join(DemBlocks(Fixture()), "", false).replace(528, 6, "     2"),
         "geographic coordinates in units code 2"},
        {Join(DemBlocks(Fixture()), "", false).replace(840, 12, "1.000000E+38"),
         "the elevations times the z resolution and their datum are too large"},
    };
    for (const Case& c : cases) {
        DtmGrid g;
        std::string err;
        EXPECT_EQ(1, ReadDem(g, c.text, &err)) << c.message;
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        EXPECT_NE(std::string::npos, err.find("tiny.dem")) << err;
    }
}

TEST(DtmGrid, ExtraValuesAfterAProfileAreSkipped) {
    DtmGrid plain;
    ASSERT_EQ(0, ReadDem(plain, Join(DemBlocks(Fixture()), "", false)));
    // Profile 2's header says 3, but its record holds a fourth value.
    for (bool lines : {true, false}) {
        std::string text = Join(DemBlocks(Fixture()), lines ? "\n" : "", lines);
        size_t at = text.find(I6(1110) + I6(1120));
        ASSERT_NE(std::string::npos, at);
        if (lines)
            text.insert(at + 12, I6(1130));
        else
            text.replace(at + 12, 6, I6(1130));  // in the block's padding
        DtmGrid g;
        std::string err;
        ASSERT_EQ(0, ReadDem(g, text, &err)) << err;
        EXPECT_EQ(plain.heights, g.heights) << lines;
    }
}

TEST(DtmGrid, AProfileOutOfOrderIsRefused) {
    std::vector<DemProfile> p = Fixture();
    p[2].id = 7;
    DtmGrid g;
    std::string err;
    EXPECT_EQ(1, ReadDem(g, Join(DemBlocks(p), "\n", true), &err));
    EXPECT_NE(std::string::npos, err.find("profile 3 of 4: its header names profile 7")) << err;
}

TEST(DtmGrid, InteractiveStepAndProgressiveBands) {
    EXPECT_EQ(60, DtmGrid::InteractiveStep(1.0f, 1201));
    EXPECT_EQ(1, DtmGrid::InteractiveStep(0.001f, 1201));
    // Strips start at 0, 60, ... while below P - step - 1: the last is 1080.
    int last = -1;
    for (int r = 0; r < 1201 - 60 - 1; r += 60) last = r;
    EXPECT_EQ(1080, last);
    DtmGrid::Band b = DtmGrid::ProgressiveBand(0, 25);
    EXPECT_EQ(0, b.start);
    EXPECT_EQ(10, b.end);
    EXPECT_FALSE(b.last);
    b = DtmGrid::ProgressiveBand(10, 25);
    EXPECT_EQ(20, b.end);
    EXPECT_FALSE(b.last);
    b = DtmGrid::ProgressiveBand(20, 25);
    EXPECT_EQ(24, b.end);
    EXPECT_TRUE(b.last);
}

// DEMs whose nodes no projection can place are refused when loaded.
TEST(Dtm, NodesBeyondTheirReferenceSystemAreRefused) {
    struct Case { std::string text; const char* message; } cases[] = {
        // 432000" west of the south-west node: the profiles reach 240 W.
        {Join(DemBlocks(Fixture()), "", false).replace(1024 + 24, 24, D24(-864000)), "beyond longitude -180 to 180"},
        // A UTM DEM 30,000 km east.
        {Join(DemBlocks(Fixture()), "", false).replace(156, 12, "     1    10").replace(528, 6, "     2")
             .replace(1024 + 24, 24, D24(3e7)), "outside UTM zone 10"},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        const std::string path = scratch.Write("dem", c.text);
        Dtm d;
        d.SetFilePath(path.c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, d.Read()) << c.message;
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
}

// Into an empty scene a geographic DEM brings the standard UTM zone of its
// centre, floor((lon + 180) / 6) + 1: 11 for a DEM just east of 120 W (the
// rule of PROJECT AUTO objects would give 10).
TEST(Dtm, AGeographicDemIsProjectedInTheStandardZoneOfItsCentre) {
    ScratchDir scratch;
    const std::string path = scratch.Write("dem", Join(DemBlocks(Fixture()), "\r\n", false));
    Dtm d;
    d.SetFilePath(path.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, d.Read());
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, out.find(std::string("Loading ") + d.GetFileName() + " ... \n"));
    EXPECT_NE(std::string::npos, out.find("Calculating normals...Done.\n")) << out;
    ASSERT_NE(nullptr, d.GetProjection());
    EXPECT_EQ(UtmZoneTable[11], d.GetProjection());
    // The south-west node, 120 W 45 N, as gdaltransform places it in UTM
    // zone 11 (EPSG:32611), and the north-east node 9" east and 6" north.
    double geo[3], b[6];
    d.GetGeoRef(geo);
    // The projection layer's own degree factor (0.0174532925) puts it a
    // centimetre or two from gdaltransform's.
    EXPECT_NEAR(263553.973899, geo[0], 0.05);
    EXPECT_NEAR(4987329.504699, geo[1], 0.05);
    const DtmGrid& g = d.Grid();
    EXPECT_NEAR(263757.867925 - 263553.973899, g.NodeX(2, 3), 0.01);
    EXPECT_NEAR(4987507.351693 - 4987329.504699, g.NodeY(2, 3), 0.01);
    d.GetLocalBounds(b);
    // Zone 11's grid north turns 2 degrees from true north here, the other
    // way than in zone 10: the north-west node lies east of the south-west.
    EXPECT_NEAR(263560.835145 - 263553.973899, g.NodeX(2, 0), 0.01);
    EXPECT_FLOAT_EQ(0.0f, b[3]);
    EXPECT_NEAR(4987514.650511 - 4987329.504699, b[0], 0.01);  // the NW node
    EXPECT_DOUBLE_EQ(1320, b[4]);
    EXPECT_DOUBLE_EQ(10, b[5]);
    // getat on the nodes and between them, on the drawn triangles.  The
    // projection's round trip is good to a millimetre, which is 6 mm of
    // height on the 1090 m step from profile 0 to profile 1.
    EXPECT_NEAR(1320, d.HeightAt(g.NodeX(2, 3), g.NodeY(2, 3), 0), 0.01);
    EXPECT_NEAR(10, d.HeightAt(g.NodeX(0, 0), g.NodeY(0, 0), 0), 0.01);
    EXPECT_NEAR(1100, d.HeightAt(g.NodeX(0, 1), g.NodeY(0, 1), 0), 0.01);
    const float mx = (g.NodeX(1, 0) + g.NodeX(0, 1)) / 2, my = (g.NodeY(1, 0) + g.NodeY(0, 1)) / 2;
    EXPECT_NEAR((20 + 1100) / 2.0, d.HeightAt(mx, my, 0), 0.5);  // on the diagonal
    EXPECT_EQ(-1e7f, d.HeightAt(-50, 10, 0));
    EXPECT_EQ(-1e7f, d.HeightAt(10, g.NodeY(2, 0) + 50, 0));
    d.RestartDraw();
    EXPECT_EQ(0, d.ProgressRow());
    EXPECT_EQ(0, d.GetProgress());
}

namespace {

bool HaveGdal() {
    return std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdallocationinfo >/dev/null 2>&1 && "
                       "command -v gdaltransform >/dev/null 2>&1") == 0;
}

// A grid of 7 x 5 nodes rising to a peak in its north-east corner, written
// by GDAL as a USGS DEM; heights and positions compared with GDAL's reading.
class DemFromGdal : public ::testing::Test {
protected:
    static const int Cols = 7, Rows = 5;
    static int Value(int r, int c) {
        if (r == Rows - 1 && c == Cols - 1) return 900;
        if ((r == Rows - 1 && c == Cols - 2) || (r == Rows - 2 && c == Cols - 1)) return 600;
        return 100 + 10 * c + 3 * r;
    }
    void SetUp() override {
        if (!HaveGdal()) GTEST_SKIP() << "GDAL's tools are not installed";
    }
    // Runs command in the scratch directory with input on its standard
    // input; answers its standard output.
    std::string Run(const std::string& command, const std::string& input = "") {
        WriteFile(scratch.PathOf("in.txt"), input);
        const std::string out = scratch.PathOf("out.txt");
        const int rc = std::system(("cd '" + scratch.Path() + "' && (" + command + ") <in.txt >'" + out + "' 2>/dev/null").c_str());
        EXPECT_EQ(0, rc) << command;
        return ReadFile(out);
    }
    // The DEM GDAL writes from the grid with its south-west node at
    // (x0, y0), nodes dx and dy apart, in srs; options go to the writer.
    std::string Make(const std::string& srs, double x0, double y0, double dx, double dy,
                     const std::string& options = "") {
        std::string asc = "ncols 7\nnrows 5\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
        for (int r = Rows - 1; r >= 0; --r) {
            for (int c = 0; c < Cols; ++c) asc += std::to_string(Value(r, c)) + " ";
            asc += "\n";
        }
        WriteFile(scratch.PathOf("grid.asc"), asc);
        char ullr[200];
        // GDAL's corners are those of the outer cells, half a node step out.
        std::snprintf(ullr, sizeof ullr, "%.12f %.12f %.12f %.12f", x0 - dx / 2, y0 + (Rows - 0.5) * dy,
                      x0 + (Cols - 0.5) * dx, y0 - dy / 2);
        Run("gdal_translate -q -a_srs " + srs + " -a_ullr " + ullr + " grid.asc grid.tif && gdal_translate -q -of USGSDEM "
            "-co PRODUCT=DEFAULT " + options + " grid.tif grid.dem");
        return scratch.PathOf("grid.dem");
    }
    // Numbers of text, whitespace-separated.
    static std::vector<double> Numbers(const std::string& text) {
        std::vector<double> v;
        std::istringstream in(text);
        double x;
        while (in >> x) v.push_back(x);
        return v;
    }
    // GDAL's value of the file at each point ("x y" lines in its own
    // reference system).
    std::vector<double> GdalValues(const std::string& file, const std::string& points) {
        return Numbers(Run("gdallocationinfo -valonly -geoloc '" + file + "'", points));
    }
    // Loads the file into d; false after a failure.
    bool Load(Dtm& d, const std::string& file) {
        d.SetFilePath(file.c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = d.Read();
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(0, r) << err;
        return r == 0;
    }

    ScratchDir scratch;
};

}  // namespace

// Every node of UTM DEMs, north and south of the equator, at square and
// oblong cells and with a z resolution: getat at the node's place in metres
// from the DEM's corner equals GDAL's value there.
TEST_F(DemFromGdal, UtmDemsAnswerGdalsHeightsAtTheirPlaces) {
    const struct {
        const char* srs;
        double x0, y0, dx, dy;
        const char* options;
        int zone;
        double falseNorthing;
        double zScale;
    } cases[] = {
        {"EPSG:32632", 500010, 5000010, 30, 30, "", 32, 0, 1},
        {"EPSG:32632", 500010, 5000020, 30, 20, "", 32, 0, 1},
        {"EPSG:32732", 499980, 6000000, 30, 30, "-co ZRESOLUTION=0.5", -32, 1e7, 0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.srs) + " " + k.options + " dy " + std::to_string(k.dy));
        const std::string file = Make(k.srs, k.x0, k.y0, k.dx, k.dy, k.options);
        std::string points;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                points += std::to_string(k.x0 + c * k.dx) + " " + std::to_string(k.y0 + r * k.dy) + "\n";
        const std::vector<double> gdal = GdalValues(file, points);
        ASSERT_EQ(size_t(Rows * Cols), gdal.size());
        Dtm d;
        ASSERT_TRUE(Load(d, file));
        EXPECT_EQ(k.zone, d.Grid().zone);
        EXPECT_EQ(UtmZoneTable[32], d.GetProjection());
        double geo[3];
        d.GetGeoRef(geo);
        EXPECT_DOUBLE_EQ(k.x0, geo[0]);
        EXPECT_DOUBLE_EQ(k.y0 - k.falseNorthing, geo[1]);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                const double want = gdal[size_t(r * Cols + c)];
                EXPECT_DOUBLE_EQ(Value(r, c) * k.zScale, want) << r << " " << c;
                EXPECT_NEAR(want, d.HeightAt(float(c * k.dx), float(r * k.dy), 0), 1e-4) << r << " " << c;
            }
        // True size: the grid spans its nodes' metres, north up.
        double b[6];
        d.GetLocalBounds(b);
        EXPECT_DOUBLE_EQ((Rows - 1) * k.dy, b[0]);
        EXPECT_DOUBLE_EQ((Cols - 1) * k.dx, b[2]);
        EXPECT_DOUBLE_EQ(900 * k.zScale, b[4]);
        EXPECT_EQ(-1e7f, d.HeightAt(float(Cols * k.dx), 0, 0));
    }
}

// A geographic DEM (arc-seconds) is projected into the UTM zone of its
// centre: every node lies where gdaltransform puts its longitude and
// latitude in that zone, and answers GDAL's height there.
TEST_F(DemFromGdal, GeographicDemLiesWhereItsNodesProject) {
    const double lon0 = 10.5, lat0 = 45.25, step = 1.0 / 3600.0;
    const std::string file = Make("EPSG:4326", lon0, lat0, step, step);
    std::string geographic;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            char line[100];
            std::snprintf(line, sizeof line, "%.10f %.10f\n", lon0 + c * step, lat0 + r * step);
            geographic += line;
        }
    const std::vector<double> gdal = GdalValues(file, geographic);
    const std::vector<double> utm = Numbers(Run("gdaltransform -s_srs EPSG:4326 -t_srs EPSG:32632 -output_xy", geographic));
    ASSERT_EQ(size_t(Rows * Cols), gdal.size());
    ASSERT_EQ(size_t(2 * Rows * Cols), utm.size());
    Dtm d;
    ASSERT_TRUE(Load(d, file));
    EXPECT_EQ(UtmZoneTable[32], d.GetProjection());
    double geo[3];
    d.GetGeoRef(geo);
    const DtmGrid& g = d.Grid();
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            const size_t i = size_t(r * Cols + c);
            // The projection layer's degree factor (0.0174532925) moves
            // positions a centimetre or two from PROJ's.
            EXPECT_NEAR(utm[2 * i], geo[0] + g.NodeX(r, c), 0.05) << r << " " << c;
            EXPECT_NEAR(utm[2 * i + 1], geo[1] + g.NodeY(r, c), 0.05) << r << " " << c;
            EXPECT_DOUBLE_EQ(Value(r, c), gdal[i]);
            // The height at the node's own place goes back through the
            // projection (good to a millimetre, 14 mm of height on the
            // peak's 14 m per metre).
            EXPECT_NEAR(gdal[i], d.HeightAt(g.NodeX(r, c), g.NodeY(r, c), 0), 0.02) << r << " " << c;
        }
    // North up: the peak is the north-east node, north of and east of the
    // south-west one by the metres of 6" and 4".
    EXPECT_EQ(900, g.Height(Rows - 1, Cols - 1));
    EXPECT_NEAR(utm[2 * (Rows * Cols - 1)] - utm[0], g.NodeX(Rows - 1, Cols - 1), 0.05);
    EXPECT_GT(g.NodeX(Rows - 1, Cols - 1), 6 * 21.0f);
    EXPECT_GT(g.NodeY(Rows - 1, Cols - 1), 4 * 30.0f);
}
