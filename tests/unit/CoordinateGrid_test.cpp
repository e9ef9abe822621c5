// Coordinate grids: the header and element reader as a table of
// small files, the ranges the elements get, label formats, planes,
// and the dynamic levels as a pure function of the pixel size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ObjectFileReading.h"
#include "geodata/CoordinateGrid.h"

namespace {

// header is pasted in directly before LOCAL_ORIGIN, so unless it is empty it must end with its own
// newline, or the two would merge into one line. The box is 1000 by 2000 by 50.
std::string Grid(const std::string& header, const std::string& specs, const std::string& origin = "0 0 0") {
    return "BEGIN COORD 1.0\nDIMENSIONS XYZ 1000 2000 50\nREFERENCE LOCAL\n" + header + "LOCAL_ORIGIN " + origin +
           "\n" + specs;
}

// specs is compared only when result is 0, so it carries no weight in the rows that expect 1. An
// empty message demands a read that reports nothing; otherwise message may stand anywhere in the
// report.
struct ReadCase {
    const char* name;
    std::string file;
    int result;
    int specs;
    const char* message;
};

}  // namespace

TEST(CoordinateGrid, ReaderTable) {
    // A result of 0 does not mean a quiet read: the CIRCLES row keeps the X line before it, never
    // reaches the Y line, and still returns 0 with a message. GRID XY counts as two specs, one per
    // direction of its lines. Spacing 0.001 cuts the 1000 along x into a million intervals, so
    // 1000001 positions, just past the limit.
    const ReadCase cases[] = {
        {"line", Grid("", "LINES X MIN MAX SPACING_EVEN 100\n"), 0, 1, ""},
        {"grid", Grid("", "GRID XY MIN SPACING_EVEN 100\n"), 0, 2, ""},
        {"ticks and labels", Grid("", "TICKS_LABELS X MIN MIN 5 SPACING_EVEN 250\n"), 0, 1, ""},
        {"fragile dynamic", Grid("", "FRAGILE GRID XY MIN SPACING_DYNAMIC 10\n"), 0, 2, ""},
        {"project refused", "BEGIN COORD 1.0\nPROJECT AUTO\nLOCAL_ORIGIN 0 0 0\n", 1, 0,
         "PROJECT is not yet supported by CoordinateGrid."},
        {"reversed refused", "BEGIN COORD 1.0\nREVERSED_XY\nLOCAL_ORIGIN 0 0 0\n", 1, 0,
         "REVERSED_XY is not yet supported by CoordinateGrid."},
        {"bad direction", Grid("", "LINES Q MIN MAX SPACING_EVEN 1\n"), 1, 0, "Invalid character 'Q' in direction specification Q"},
        {"bad specifier ends reading", Grid("", "LINES X MIN MAX\nCIRCLES X\nLINES Y MIN MAX\n"), 0, 1,
         "Invalid coordinate specifier.  Must be one of LINES, TICKS, LABELS, TICKS_LABELS, or GRID."},
        {"bad location", Grid("", "LINES X NEAR MAX\n"), 0, 1, "Invalid location NEAR.  Must be one of MIN, MAX, MIN_MAX, or THROUGH"},
        {"through without spacing", Grid("", "GRID XY MIN\n"), 0, 0,
         "THROUGH specified for GRID without SPACING_EVEN, SPACING_XYZ, or SPACING_DYNAMIC."},
        {"ticks without spacing", Grid("", "TICKS X MIN MIN 5\n"), 0, 0, "This TICKS will not be displayed."},
        {"too many positions", Grid("", "GRID XY MIN SPACING_EVEN 0.001\n"), 0, 0, "more than 1000000 positions"},
        {"few planes", Grid("BACKGROUND 3 XYMIN\n", ""), 0, 0, "Not enough plane specifications.  3 expected, but only 1 found."},
        {"bad dimension", "BEGIN COORD 1.0\nDIMENSIONS XY 10 nan\nLOCAL_ORIGIN 0 0 0\n", 1, 0, "DIMENSIONS needs a size"},
        {"empty direction", Grid("", "LINES -Z MIN MAX\n"), 1, 0, "names no axis to run along"},
    };
    for (const ReadCase& c : cases) {
        ScratchDir dir;
        std::string file = dir.Write("g.cga", c.file);
        CoordinateGrid grid;
        std::string errors;
        EXPECT_EQ(ReadObjectFile(grid, file, &errors), c.result) << c.name << ": " << errors;
        if (c.result == 0) {
            EXPECT_EQ(static_cast<int>(grid.Specs().size()), c.specs) << c.name;
        }
        if (*c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        else
            EXPECT_EQ(errors, "") << c.name;
        // The static reader must agree with ReadObjectFile on success or failure; its exact
        // failure code does not matter and is folded to 1.
        EXPECT_EQ(CoordinateGrid::ReadFromPath(file.c_str()) == 0 ? 0 : 1, c.result) << c.name;
    }
}

TEST(CoordinateGrid, DimensionsAndPlanes) {
    ScratchDir dir;
    CoordinateGrid grid;
    ASSERT_EQ(ReadObjectFile(grid, dir.Write("p.cga", Grid("BACKGROUND 2 XYMIN XZMAX\nBACKGROUND_OFFSET 5\n", ""))), 0);
    EXPECT_FLOAT_EQ(grid.Dimensions()[1], 2000.0f);
    EXPECT_EQ(grid.DimensionAxes(), 0x70);
    ASSERT_EQ(grid.Planes().size(), 2u);
    // The floor below the box, the far y face beyond it.
    for (const auto& corner : grid.Planes()[0].corners) EXPECT_FLOAT_EQ(corner[2], -5.0f);
    // The offset pushes a plane outwards, so its sign depends on the side: 0 - 5 for XYMIN, 2000 +
    // 5 for XZMAX.
    for (const auto& corner : grid.Planes()[1].corners) EXPECT_FLOAT_EQ(corner[1], 2005.0f);
    EXPECT_FLOAT_EQ(grid.Planes()[0].corners[2][0], 1000.0f);
    EXPECT_FLOAT_EQ(grid.Planes()[0].corners[2][1], 2000.0f);

    // A lone size belongs to the axis named with it, not to the first slot: 50 goes to index 2 and
    // x stays 0.
    CoordinateGrid zOnly;
    ASSERT_EQ(ReadObjectFile(zOnly, dir.Write("z.cga", "BEGIN COORD 1.0\nDIMENSIONS Z 50\nLOCAL_ORIGIN 0 0 0\n")), 0);
    EXPECT_FLOAT_EQ(zOnly.Dimensions()[0], 0.0f);
    EXPECT_FLOAT_EQ(zOnly.Dimensions()[2], 50.0f);
}

TEST(CoordinateGrid, ElementRanges) {
    ScratchDir dir;
    CoordinateGrid line;
    ASSERT_EQ(ReadObjectFile(line, dir.Write("l.cga", Grid("", "LINES X MIN MAX SPACING_EVEN 100\n"))), 0);
    const CoordinateSpec& s = line.Specs()[0];
    // Along x over the whole box, at y = 0 and z = 50.
    EXPECT_EQ(s.axes[0], 0);
    // MIN and MAX place the line on the two axes across it, in order: y at its lower end 0, z at
    // its upper end 50. Equal from and to mean a single position.
    EXPECT_EQ(s.axes[1], 1);
    EXPECT_EQ(s.axes[2], 2);
    EXPECT_DOUBLE_EQ(s.from[0], 0.0);
    EXPECT_DOUBLE_EQ(s.to[0], 1000.0);
    EXPECT_DOUBLE_EQ(s.from[1], 0.0);
    EXPECT_DOUBLE_EQ(s.to[1], 0.0);
    EXPECT_DOUBLE_EQ(s.from[2], 50.0);
    EXPECT_DOUBLE_EQ(s.to[2], 50.0);

    CoordinateGrid grid;
    ASSERT_EQ(ReadObjectFile(grid, dir.Write("g.cga", Grid("", "GRID XY MIN SPACING_EVEN 100\n"))), 0);
    // Lines along x at every 100 in y, and along y at every 100 in x, at z = 0.
    const CoordinateSpec& gx = grid.Specs()[0];
    EXPECT_EQ(gx.axes[1], 1);
    EXPECT_EQ(gx.axes[2], 2);
    EXPECT_DOUBLE_EQ(gx.step[1], 100.0);
    EXPECT_DOUBLE_EQ(gx.to[1], 2000.0);
    EXPECT_DOUBLE_EQ(gx.to[2], 0.0);
    const CoordinateSpec& gy = grid.Specs()[1];
    // from, to and step follow the order in axes, not x, y, z. This element runs along y, so slot
    // 1 is x and step[1] is the distance between its lines in x.
    EXPECT_EQ(gy.axes[0], 1);
    EXPECT_EQ(gy.axes[1], 0);
    EXPECT_DOUBLE_EQ(gy.step[1], 100.0);

    CoordinateGrid ticks;
    ASSERT_EQ(ReadObjectFile(ticks, dir.Write("t.cga", Grid("", "TICKS_LABELS X MIN MIN 5 SPACING_EVEN 250\n"))), 0);
    // The positions are 0, 250, 500, 750 and 1000. The 5 after the second MIN is the tick size,
    // and a spacing of 250 selects label format 1, as in LabelFormats below.
    const CoordinateSpec& t = ticks.Specs()[0];
    EXPECT_DOUBLE_EQ(t.from[0], 0.0);
    EXPECT_DOUBLE_EQ(t.step[0], 250.0);
    EXPECT_DOUBLE_EQ(t.to[0], 1000.0);
    EXPECT_FLOAT_EQ(t.size, 5.0f);
    EXPECT_EQ(t.labelFormat, 1);

    // Global reference: positions on multiples of the spacing in the world.
    CoordinateGrid global;
    ASSERT_EQ(ReadObjectFile(global, dir.Write("w.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 10000 10000 10\n"
                                                           "REFERENCE GLOBAL\nLOCAL_ORIGIN 123456 0 0\n"
                                                           "TICKS X MIN MIN 5 SPACING_EVEN 1000\n")),
              0);
    // The start is stored relative to the origin: the first multiple of 1000 above 123456 is
    // 124000, and 124000 - 123456 = 544.
    EXPECT_DOUBLE_EQ(global.Specs()[0].from[0], 544.0);
    EXPECT_EQ(global.Specs()[0].kind, CoordinateGrid::kTicks);
}

TEST(CoordinateGrid, LabelFormats) {
    // Divisibility decides, not size: 250 is no multiple of 100 and gets 1, while the smaller 100
    // gets 2. 2500 divides by 100 but not by 1000, so it stays at 2.
    const struct {
        double s;
        int format;
    } cases[] = {{0.5, 0}, {250, 1}, {100, 2}, {2500, 2}, {2000, 3}, {100000, 3}};
    for (const auto& c : cases) EXPECT_EQ(CoordinateGrid::LabelFormatFor(c.s, 3), c.format) << c.s;
    EXPECT_STREQ(CoordinateGrid::LabelFormat(3), "%.0f km");
}

TEST(CoordinateGrid, DynamicLevelsFromThePixelSize) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The target is 15 times the pixel size. Levels are powers of base, from the first one that
    // reaches the target up to, but not including, limit. Pixel size 1000 gives target 15000; the
    // next power of 10 is 100000, which equals the limit, so the list is empty. Unusable pixel
    // sizes give an empty list too.
    const struct {
        double base, pixelSize, limit;
        std::vector<double> levels;
    } cases[] = {
        {10, 2, 100000, {100, 1000, 10000}},       // target 30
        {10, 0.01, 1000, {1, 10, 100}},            // target 0.15: 10, 1 still above it
        {10, 0.5, 100, {10}},                      // target 7.5
        {2, 3, 100, {64}},                         // target 45: 4, 8, ..., 64
        {10, 1000, 100000, {}},                    // coarser than the limit
        {10, 0, 1000, {}},
        {10, -1, 1000, {}},
        {10, nan, 1000, {}},
        {10, inf, 1000, {}},
    };
    for (const auto& c : cases) {
        std::vector<double> levels = CoordinateGrid::DynamicLevels(c.base, c.pixelSize, c.limit);
        ASSERT_EQ(levels.size(), c.levels.size()) << c.base << " " << c.pixelSize;
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i], c.levels[i], std::fabs(c.levels[i]) * 1e-9) << c.pixelSize << " " << i;
    }
    // A tiny pixel size or a base barely above 1 ends at the level cap.
    EXPECT_EQ(CoordinateGrid::DynamicLevels(10, 1e-300, 1000).size(), size_t(CoordinateGrid::kMaxLevels));
    // From the target 15 up to 1000 this base would need about 42 million factors, so the cap
    // alone bounds the list.
    EXPECT_EQ(CoordinateGrid::DynamicLevels(1.0000001, 1, 1000).size(), size_t(CoordinateGrid::kMaxLevels));
}
