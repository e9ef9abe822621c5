// USGS DEM reader: placement, scaling, array size, variants and refusals.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geodata/Dtm.h"
#include "geodata/DtmGrid.h"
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
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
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

TEST(DtmGrid, FixtureHeightsPlacementAndSize) {
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(Fixture()), "", false)));
    EXPECT_EQ(4, g.profileCount);
    EXPECT_EQ(3, g.elevationsPerProfile);
    EXPECT_FLOAT_EQ(92.66244f, g.gridCell);
    EXPECT_NEAR(0.0323756, g.heightScale, 1e-7);
    EXPECT_FLOAT_EQ(3.0f / 92.66244f, g.heightScale);
    // The first elevation lands in the last column.
    EXPECT_FLOAT_EQ(30 * g.heightScale, g.Height(0, 0));
    EXPECT_FLOAT_EQ(20 * g.heightScale, g.Height(0, 1));
    EXPECT_FLOAT_EQ(10 * g.heightScale, g.Height(0, 2));
    EXPECT_FLOAT_EQ(1320 * g.heightScale, g.Height(3, 0));
    EXPECT_NEAR(1000 * g.heightScale, 32.38, 0.01);
    // Bounds in file units: y max, y min, x max, x min, z max, z min.
    const double bounds[6] = {162006, 162000, -431991, -432000, 1320, 10};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(bounds[i], g.localBounds[i]) << i;
    EXPECT_DOUBLE_EQ(-162000.0 / 3.0, g.geoRef[0]);
    EXPECT_DOUBLE_EQ(-432000.0 / 3.0, g.geoRef[1]);
    EXPECT_DOUBLE_EQ(0.0, g.geoRef[2]);
    EXPECT_FLOAT_EQ(1320 * g.heightScale, g.maxElevation);
    EXPECT_FLOAT_EQ(10 * g.heightScale, g.minElevation);
}

TEST(DtmGrid, PrintsTheLoaderLines) {
    DtmGrid g;
    std::string text = Join(DemBlocks(Fixture()), "", false);
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, g.Read(f, "tiny.dem"));
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    for (const char* s : {"TINY TEST DEM", "Max: 1320  Min: 10\n", "xres: 3 yres: 3 zres: 1\n", "VERT_S: 3, gridcell: 92.6624\n",
                          "Allocating 4 x 3 array.\n", "\nDone loading.\nCalculating normals...Done.\n"})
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
    EXPECT_EQ(400, g.elevationsPerProfile);
    EXPECT_FLOAT_EQ(399 * g.heightScale, g.Height(0, 0));
    EXPECT_FLOAT_EQ(2 * g.heightScale, g.Height(2, 399));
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
    ASSERT_EQ(4, g.elevationsPerProfile);
    const float s = g.heightScale;
    // Columns run north to south; missing ends repeat the nearest elevation.
    EXPECT_FLOAT_EQ(1150 * s, g.Height(1, 0));
    EXPECT_FLOAT_EQ(1100 * s, g.Height(1, 3));
    EXPECT_FLOAT_EQ(600 * s, g.Height(2, 0));  // northern end padded
    EXPECT_FLOAT_EQ(600 * s, g.Height(2, 1));
    EXPECT_FLOAT_EQ(500 * s, g.Height(2, 2));
    EXPECT_FLOAT_EQ(500 * s, g.Height(2, 3));  // southern end padded
    EXPECT_FLOAT_EQ(30 * s, g.Height(0, 0));
    EXPECT_FLOAT_EQ(10 * s, g.Height(0, 3));
}

TEST(DtmGrid, VoidElevationsTakeTheirNeighbour) {
    std::vector<DemProfile> p = Fixture();
    p[1].elevations = {1100, -32767, 1120};
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(p), "", false)));
    EXPECT_TRUE(g.Height(1, 1) == 1100 * g.heightScale || g.Height(1, 1) == 1120 * g.heightScale);
}

TEST(DtmGrid, WhatTheFormatDoesNotAllowIsRefused) {
    struct Case { std::string text; const char* message; } cases[] = {
        {"short file\n", "type A record holds"},
        {Join(DemBlocks(Fixture()), "", false).substr(0, 1024 + 1024 + 300), "the file ends before profile 3 of 4"},
        {Join(DemBlocks(Fixture()), "", false).substr(0, 1024 + 150), "the file ends in profile 1 of 4"},
        {Join(DemBlocks(Fixture(), 0), "", false), "0 profiles"},
        {Join(DemBlocks(Fixture(), 9), "", false), "the file ends before profile 5 of 9"},
        {Join(DemBlocks(Fixture()), "", false).replace(816, 12, "1.000000E-44"),
         "the x resolution gives no usable grid cell"},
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

TEST(DtmGrid, ForwardDifferenceNormals) {
    DtmGrid g;
    ASSERT_EQ(0, ReadDem(g, Join(DemBlocks(Fixture()), "", false)));
    auto expect = [&](int r, int c, int fr, int fc) {
        float dx = g.Height(fr, fc) - g.Height(fr, fc + 1);
        float dy = g.Height(fr, fc) - g.Height(fr + 1, fc);
        float len = std::sqrt(dx * dx + dy * dy + 1.0f);
        EXPECT_EQ(int16_t(dx / len * 32767.0f), g.Normal(r, c)[0]);
        EXPECT_EQ(int16_t(dy / len * 32767.0f), g.Normal(r, c)[1]);
        EXPECT_EQ(int16_t(1.0f / len * 32767.0f), g.Normal(r, c)[2]);
    };
    expect(0, 0, 0, 0);
    expect(1, 1, 1, 1);
    expect(1, 2, 1, 1);  // last column copies its neighbour
    expect(3, 0, 2, 0);  // last row copies the one before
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

TEST(Dtm, ObjectTakesBoundsAndGeoRefFromTheFile) {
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
    double b[6], geo[3];
    d.GetLocalBounds(b);
    d.GetGeoRef(geo);
    EXPECT_DOUBLE_EQ(162006, b[0]);
    EXPECT_DOUBLE_EQ(-432000, b[3]);
    EXPECT_DOUBLE_EQ(-54000, geo[0]);
    EXPECT_DOUBLE_EQ(-144000, geo[1]);
    EXPECT_EQ(4, d.Grid().profileCount);
    d.RestartDraw();
    EXPECT_EQ(0, d.ProgressRow());
    EXPECT_EQ(0, d.GetProgress());
}
