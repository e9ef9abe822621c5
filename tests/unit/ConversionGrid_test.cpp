// The CONVERSION_GRID reader in every layout and the bilinear conversion:
// each layout of one source must give the same resampled grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <tcl.h>

#include "TestInterp.h"
#include "core/LongWork.h"
#include "geodata/ConversionGrid.h"
#include "geodata/ConversionMethod.h"
#include "pose/AddressGroups.h"
#include "pose/ProjectionSpec.h"
#include "pose/UtmZoneTable.h"
#include "TestFiles.h"

namespace {

// Writes a section (BEGIN line added) and loads it; answers Load's result.
int LoadSection(ConversionGrid& grid, const std::string& body, const char* name = "grid.txt") {
    // The caller's text starts after the BEGIN line. Each call writes the named temporary file
    // afresh, and the name matters where a message must quote it, as with refused.txt below.
    std::string path = WriteFile(TempPath(name), "BEGIN CONVERSION_GRID 1.0\n" + body);
    grid.SetFilePath(path.c_str());
    return grid.Load();
}

// A terrain grid in memory.
struct Target : ConversionTarget {
    // What a test sets before a conversion: the counts and the spacing, where 0 means not given.
    // The out members below hold what TakeConversion is told, kept apart so that a test can
    // compare the two.
    int cols = 0, rows = 0;
    float cell = 0;
    std::vector<float> heights;
    bool center = false;
    double centerZ = 0;
    int outCols = 0, outRows = 0;
    float outCell = 0, lowest = 0, highest = 0;
    double geoRef[3] = {0, 0, 0};

    int TargetColumns() const override { return cols; }
    int TargetRows() const override { return rows; }
    float TargetCellSize() const override { return cell; }
    bool HasHeightArrays() const override { return !heights.empty(); }
    int AllocateHeightArrays(int c, int r) override {
        cols = c;
        rows = r;
        // The filler lies outside the heights the tests expect, so a node that the conversion
        // leaves unwritten shows up in a comparison.
        heights.assign(size_t(c) * r, -99.0f);
        return 0;
    }
    // Rows lie one after another in the vector, so the pointer holds only until the arrays are
    // allocated again.
    float* HeightRow(int r) override { return &heights[size_t(r) * cols]; }
    bool CenterZ(double* z) const override {
        if (center) *z = centerZ;
        return center;
    }
    void TakeConversion(int c, int r, float s, float lo, float hi, const double g[3]) override {
        outCols = c;
        outRows = r;
        outCell = s;
        lowest = lo;
        highest = hi;
        for (int i = 0; i < 3; ++i) geoRef[i] = g[i];
    }
    float H(int r, int c) const { return heights[size_t(r) * cols + c]; }
};

// Keeps the scene out of these tests.
struct NoScene {
    // The hooks are global, so the ones in place are saved before the constructor's body replaces
    // them, and the destructor puts them back.
    ConversionScene saved = ConversionSceneHooks();
    ProjectionSpec* adopted = nullptr;
    // The hook lambdas capture nothing and reach the object through this pointer. It names the
    // latest object made, so keep one alive at a time.
    static NoScene* current;
    NoScene() {
        current = this;
        ConversionSceneHooks().get = []() -> ProjectionSpec* { return nullptr; };
        ConversionSceneHooks().adopt = [](ProjectionSpec* p) { current->adopted = p; };
    }
    ~NoScene() { ConversionSceneHooks() = saved; }
};
NoScene* NoScene::current = nullptr;

// Source: 4 columns (longitudes 10, 11, 12, 13) by 3 rows (latitudes 20,
// 21, 22); value(r, c) = r * r * 7 + c * c - c * r (not bilinear, so
// resampling shows every cell).
float SourceValue(int r, int c) { return float(r * r * 7 + c * c - c * r); }

// The values are whole numbers, so the six decimals of to_string read back to the same float. Row
// 1, for example, is 7 7 9 13.
std::string RowText(int r) {
    std::string s;
    for (int c = 0; c < 4; ++c) s += std::to_string(SourceValue(r, c)) + " ";
    return s + "\n";
}
// Row r from its last column to its first.
std::string ReversedRowText(int r) {
    std::string s;
    for (int c = 3; c >= 0; --c) s += std::to_string(SourceValue(r, c)) + " ";
    return s + "\n";
}
std::string ColumnText(int c) {
    std::string s;
    for (int r = 0; r < 3; ++r) s += std::to_string(SourceValue(r, c)) + " ";
    return s + "\n";
}

// Column c from its last row to its first.
std::string ReversedColumnText(int c) {
    std::string s;
    for (int r = 2; r >= 0; --r) s += std::to_string(SourceValue(r, c)) + " ";
    return s + "\n";
}

struct Layout {
    const char* name;
    std::string text;
};

// The order counts: tests take element 0 (regular spacing) as the reference and element 1 (listed
// coordinates) for the large outputs. Row-major files list longitudes before latitudes, and
// column-major ones the other way round.
std::vector<Layout> Layouts() {
    std::string rows = RowText(0) + RowText(1) + RowText(2);
    std::string columns = ColumnText(0) + ColumnText(1) + ColumnText(2) + ColumnText(3);
    std::string implicit;
    // One longitude, latitude, value triple per line, with the longitude running fastest: 10 20 0,
    // then 11 20 1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            implicit += std::to_string(10 + c) + " " + std::to_string(20 + r) + " " +
                        std::to_string(SourceValue(r, c)) + "\n";
    // With PER_RECORD the coordinate of a row or column stands in front of its own values. A SHAPE
    // PARTIAL row opens with its first column and the column after its last, so 0 4 covers a whole
    // row of four.
    return {
        {"row major, regular", "LAYOUT ROW_MAJOR\nCOLS_ROWS 4 3\nCELLSIZE 1 1\nGRID_ORIGIN 10 20\nEND_HEADER\n" +
                                   rows + "END\n"},
        {"row major, listed", "LAYOUT ROW_MAJOR\nCOLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n"
                              "10 11 12 13\n20 21 22\n" + rows + "END\n"},
        {"listed, counts from the blocks", "CELLSIZE VARIABLE VARIABLE\nEND_HEADER\n"
                                           "10 11 12 13 END\n20 21 22 END\n" + rows + "END\n"},
        {"literal", "LAYOUT LITERAL\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n"
                    "10 11 12 13 END\n20 21 22 END\n" + rows + "END\n"},
        {"column major, listed", "LAYOUT COLUMN_MAJOR\nCOLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n"
                                 "20 21 22\n10 11 12 13\n" + columns + "END\n"},
        {"column major, regular", "LAYOUT COLUMN_MAJOR\nCOLS_ROWS 4 3\nCELLSIZE 1 1\nGRID_ORIGIN 10 20\n"
                                  "END_HEADER\n" + columns + "END\n"},
        {"column major, per record", "LAYOUT COLUMN_MAJOR\nCOLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE PER_RECORD\n"
                                     "END_HEADER\n20 21 22\n10 " + ColumnText(0) + "11 " + ColumnText(1) +
                                     "12 " + ColumnText(2) + "13 " + ColumnText(3) + "END\n"},
        {"per record", "COLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE PER_RECORD\nEND_HEADER\n10 11 12 13\n"
                       "20 " + RowText(0) + "21 " + RowText(1) + "22 " + RowText(2) + "END\n"},
        {"partial, whole rows", "COLS_ROWS 4 3\nCELLSIZE 1 1\nGRID_ORIGIN 10 20\nSHAPE PARTIAL\nEND_HEADER\n"
                                "0 4 " + RowText(0) + "0 4 " + RowText(1) + "0 4 " + RowText(2) + "END\n"},
        {"implicit", "COLS_ROWS 4 3\nCELLSIZE IMPLICIT\nEND_HEADER\n" + implicit + "END\n"},
        {"inverted rows", "LAYOUT ROW_MAJOR INVERTED_ROWS\nCOLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\n"
                          "END_HEADER\n10 11 12 13\n22 21 20\n" + RowText(2) + RowText(1) + RowText(0) + "END\n"},
        {"descending longitudes", "COLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n13 12 11 10\n20 21 22\n" +
                                      ReversedRowText(0) + ReversedRowText(1) + ReversedRowText(2) + "END\n"},
        {"descending latitudes", "COLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n10 11 12 13\n22 21 20\n" +
                                     RowText(2) + RowText(1) + RowText(0) + "END\n"},
        {"column major, both descending", "LAYOUT COLUMN_MAJOR\nCOLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\n"
                                          "END_HEADER\n22 21 20\n13 12 11 10\n" + ReversedColumnText(3) +
                                          ReversedColumnText(2) + ReversedColumnText(1) + ReversedColumnText(0) +
                                          "END\n"},
        {"own delimiter, comments", "% a comment line\nSECTION_DELIMITER \"stop\"\nCOLS_ROWS 4 3\n"
                                    "CELLSIZE 1 1 % regular\nGRID_ORIGIN 10 20\nEND_HEADER\n" + rows + "stop\n"},
    };
}

// The resampled grid of a loaded source, with the identity projection (so
// nodes are plain degrees) and a quarter-degree spacing.
Target Resample(const ConversionGrid& grid) {
    // The hooks are replaced for this call only; a test that looks at the adopted projection makes
    // its own NoScene and calls Convert directly.
    NoScene noScene;
    ProjectionSpec::CreateStandardProjections();
    Target target;
    target.cell = 0.25f;
    EXPECT_EQ(BilinearInterpolation::Instance().Convert(target, grid, ProjectionSpec::IDENTITY), 0);
    return target;
}

}  // namespace

TEST(ConversionGrid, EveryLayoutReadsTheSameGrid) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        ConversionGrid grid;
        ASSERT_EQ(LoadSection(grid, layout.text), 0);
        ASSERT_EQ(grid.Cols(), 4);
        ASSERT_EQ(grid.Rows(), 3);
        // The coordinates come out ascending whatever their order in the file, and the values move
        // with them, so the files written backwards pass the same checks as the rest.
        EXPECT_EQ(grid.XCoords(), (std::vector<float>{10, 11, 12, 13}));
        EXPECT_EQ(grid.YCoords(), (std::vector<float>{20, 21, 22}));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.Value(r, c), SourceValue(r, c)) << r << "," << c;
        // The extremes sit at two corners: 0 at row 0, column 0, and 7 * 4 + 9 - 6 = 31 at row 2,
        // column 3.
        EXPECT_EQ(grid.MinValue(), 0.0f);
        EXPECT_EQ(grid.MaxValue(), 31.0f);
    }
}

TEST(ConversionGrid, EveryLayoutResamplesTheSame) {
    ConversionGrid reference;
    ASSERT_EQ(LoadSection(reference, Layouts()[0].text), 0);
    Target expected = Resample(reference);
    // The 3 by 2 degrees at a spacing of 0.25 give 12 by 8 nodes. The last column is at 12.75 and
    // the last row at 21.75, so the source's own last column and row are not sampled.
    ASSERT_EQ(expected.outCols, 12);
    ASSERT_EQ(expected.outRows, 8);
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        ConversionGrid grid;
        ASSERT_EQ(LoadSection(grid, layout.text), 0);
        Target got = Resample(grid);
        EXPECT_EQ(got.heights, expected.heights);
        EXPECT_EQ(got.outCols, expected.outCols);
        EXPECT_EQ(got.outRows, expected.outRows);
    }
    // zOffset = 1 - minValue: the lowest height is 1 and GeoRef z is min - 1.
    EXPECT_EQ(expected.lowest, 1.0f);
    // This is the source maximum 31 plus the offset 1, although no output node falls on that
    // source value.
    EXPECT_EQ(expected.highest, 32.0f);
    EXPECT_EQ(expected.geoRef[0], 10.0);
    EXPECT_EQ(expected.geoRef[1], 20.0);
    EXPECT_EQ(expected.geoRef[2], -1.0);
    EXPECT_EQ(expected.outCell, 0.25f);
    // Node (row 2, column 1) is longitude 10.25, latitude 20.5.
    float v00 = SourceValue(0, 0), v01 = SourceValue(0, 1), v10 = SourceValue(1, 0), v11 = SourceValue(1, 1);
    // The four corners are 0, 1, 7 and 7, which gives 0.5 * 0.25 + 0.5 * 7 = 3.625 and a stored
    // height of 4.625.
    float blend = 0.5f * (0.75f * v00 + 0.25f * v01) + 0.5f * (0.75f * v10 + 0.25f * v11);
    EXPECT_FLOAT_EQ(expected.H(2, 1), blend + 1.0f);
    // The first node is a source node: its value plus the offset.
    EXPECT_FLOAT_EQ(expected.H(0, 0), SourceValue(0, 0) + 1.0f);
}

TEST(ConversionGrid, TwoByTwoQuarterAndHalf) {
    const char* regular = "COLS_ROWS 2 2\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\n0 1\n2 3\nEND\n";
    const char* listed = "COLS_ROWS 2 2\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n0 1\n0 1\n0 1\n2 3\nEND\n";
    ConversionGrid a, b;
    ASSERT_EQ(LoadSection(a, regular), 0);
    ASSERT_EQ(LoadSection(b, listed), 0);
    Target ta = Resample(a), tb = Resample(b);
    ASSERT_EQ(ta.outCols, 4);
    ASSERT_EQ(ta.outRows, 4);
    // A quarter along x gives 0.25 on the lower row and 2.25 on the upper; halfway between them is
    // 1.25. The regular and the listed file must agree on every node.
    EXPECT_FLOAT_EQ(ta.H(2, 1), 1.25f + 1.0f);  // zOffset = 1 - 0
    EXPECT_EQ(ta.heights, tb.heights);
    // With a CENTER point its z is the offset.
    Target centred;
    centred.cell = 0.25f;
    centred.center = true;
    centred.centerZ = 100;
    NoScene noScene;
    // The offset is 100 in place of 1 minus the minimum, so the same node holds 1.25 + 100, the
    // lowest height is 0 + 100 and the reference z is -100.
    ASSERT_EQ(BilinearInterpolation::Instance().Convert(centred, a, ProjectionSpec::IDENTITY), 0);
    EXPECT_FLOAT_EQ(centred.H(2, 1), 101.25f);
    EXPECT_EQ(centred.geoRef[2], -100.0);
    EXPECT_EQ(centred.lowest, 100.0f);
}

TEST(ConversionGrid, OutputSizeFromCountsOrSpacing) {
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, Layouts()[0].text), 0);  // 3 x 2 degrees
    ProjectionSpec::CreateStandardProjections();
    NoScene noScene;
    // Counts and no spacing: the spacing fits the larger side.
    Target counted;
    // Ten columns over 3 degrees need 0.3 and ten rows over 2 degrees only 0.2; the larger spacing
    // is taken, so the whole source fits.
    counted.AllocateHeightArrays(10, 10);
    ASSERT_EQ(BilinearInterpolation::Instance().Convert(counted, grid, ProjectionSpec::IDENTITY), 0);
    EXPECT_FLOAT_EQ(counted.outCell, 0.3f);
    EXPECT_EQ(counted.outCols, 10);
    // Neither counts nor spacing: refused, not divided by zero.
    Target nothing;
    EXPECT_EQ(BilinearInterpolation::Instance().Convert(nothing, grid, ProjectionSpec::IDENTITY), 1);
    // Nodes past the source and on its last column or row get 0.
    Target wide;
    wide.cell = 0.5f;
    ASSERT_EQ(BilinearInterpolation::Instance().Convert(wide, grid, ProjectionSpec::IDENTITY), 0);
    EXPECT_EQ(wide.outCols, 6);
    EXPECT_EQ(wide.outRows, 4);
    // Column 5 is longitude 12.5, midway between the source values 4 and 9: 6.5 plus the offset 1.
    EXPECT_EQ(wide.H(0, 5), SourceValue(0, 2) * 0.5f + SourceValue(0, 3) * 0.5f + 1.0f);
    ConversionMethod& method = BilinearInterpolation::Instance();
    // The method is one shared instance, so what is set here stays until it is set back to 0 at
    // the end; other tests rely on the spacing and counts of their targets. Seven columns at 0.5
    // reach longitude 13, one column more than the arrays allocated below.
    method.SetSpacing(0.5f);
    method.SetColumns(7);
    Target more;
    more.AllocateHeightArrays(6, 4);
    ASSERT_EQ(method.Convert(more, grid, ProjectionSpec::IDENTITY), 0);
    EXPECT_EQ(more.outCols, 7);  // the arrays took the method's count
    EXPECT_EQ(more.cols, 7);
    EXPECT_EQ(more.H(0, 6), 0.0f);  // longitude 13: the last source column
    method.SetSpacing(0);
    method.SetColumns(0);
}

TEST(ConversionGrid, MissingValuesAndBounds) {
    ConversionGrid between;
    ASSERT_EQ(LoadSection(between, "COLS_ROWS 3 1\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\n"
                                   "VALID_DATA BETWEEN 0 10\nEND_HEADER\n0 5 10\nEND\n"),
              0);
    // Both bounds are exclusive: 0 and 10 themselves are missing. Missing values are left out of
    // the extremes, so the single 5 is both minimum and maximum.
    EXPECT_EQ(between.Value(0, 0), NoDataValue);
    EXPECT_EQ(between.Value(0, 1), 5.0f);
    EXPECT_EQ(between.Value(0, 2), NoDataValue);
    EXPECT_EQ(between.MinValue(), 5.0f);
    EXPECT_EQ(between.MaxValue(), 5.0f);

    ConversionGrid less;
    ASSERT_EQ(LoadSection(less, "COLS_ROWS 3 1\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\n"
                                "VALID_DATA LESS_THAN 4\nEND_HEADER\n3 4 NaN\nEND\n"),
              0);
    // The bound 4 itself is out here too, and the word NaN reads as a missing value.
    EXPECT_EQ(less.Value(0, 0), 3.0f);
    EXPECT_EQ(less.Value(0, 1), NoDataValue);
    EXPECT_EQ(less.Value(0, 2), NoDataValue);

    ConversionGrid greater;
    ASSERT_EQ(LoadSection(greater, "COLS_ROWS 3 1\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\n"
                                   "VALID_DATA GREATER_THAN 4\nEND_HEADER\n3 4 5\nEND\n"),
              0);
    EXPECT_EQ(greater.Value(0, 0), NoDataValue);
    EXPECT_EQ(greater.Value(0, 1), NoDataValue);
    EXPECT_EQ(greater.Value(0, 2), 5.0f);

    // Triples whose x differs from the first row's keep the first row's.
    ConversionGrid drifting;
    ASSERT_EQ(LoadSection(drifting, "COLS_ROWS 2 2\nCELLSIZE IMPLICIT\nEND_HEADER\n"
                                    "0 0 1  1 0 2\n0.5 1 3  1 1 4\nEND\n"),
              0);
    // Each row still brings its own y; only the x of the later row is ignored, here 0.5 in place
    // of 0.
    EXPECT_EQ(drifting.XCoords(), (std::vector<float>{0, 1}));
    EXPECT_EQ(drifting.YCoords(), (std::vector<float>{0, 1}));
    EXPECT_EQ(drifting.Value(1, 0), 3.0f);

    ConversionGrid partial;
    ASSERT_EQ(LoadSection(partial, "COLS_ROWS 6 1\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nSHAPE PARTIAL\n"
                                   "END_HEADER\n2 4 7.0 8.0\nEND\n"),
              0);
    // The record 2 4 fills columns 2 and 3, as the end is exclusive, and the cells outside it are
    // missing.
    std::vector<float> row(partial.Values().begin(), partial.Values().end());
    EXPECT_EQ(row, (std::vector<float>{NoDataValue, NoDataValue, 7, 8, NoDataValue, NoDataValue}));

    // A missing value among the four makes the height non-finite.
    ConversionGrid holes;
    ASSERT_EQ(LoadSection(holes, "COLS_ROWS 2 2\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\n0 *\n2 3\nEND\n"), 0);
    // The source has one cell and the star is one of its corners. The node at row 1, column 1 lies
    // a quarter in along both axes, so all four corners have a weight in it.
    Target t = Resample(holes);
    EXPECT_FALSE(std::isfinite(t.H(1, 1)));
}

TEST(ConversionGrid, FailuresAndShortFiles) {
    // Rows are compared only where the load succeeds. A delimiter straight after the header is a
    // valid empty grid in spite of COLS_ROWS 2 5. With COLS_ROWS 2 0 the count comes from the
    // latitude block, which holds one value before END, so the second record is ignored.
    struct Case { const char* what; const char* text; int result; int rows; } cases[] = {
        {"token in a listed block", "CELLSIZE VARIABLE VARIABLE\nEND_HEADER\n10 x 12 END\n", 1, 0},
        {"range word", "VALID_DATA ABOVE 3\nEND_HEADER\nEND\n", 1, 0},
        {"shape word", "COLS_ROWS 2 1\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nSHAPE PARTLY\nEND_HEADER\n0 2 1 2\nEND\n", 1, 0},
        {"implicit without counts", "CELLSIZE IMPLICIT\nEND_HEADER\nEND\n", 1, 0},
        {"implicit partial", "COLS_ROWS 2 2\nCELLSIZE IMPLICIT\nSHAPE PARTIAL\nEND_HEADER\nEND\n", 1, 0},
        {"regular without origin", "COLS_ROWS 2 2\nCELLSIZE 1 1\nEND_HEADER\n1 2\n3 4\nEND\n", 1, 0},
        {"regular without counts", "CELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\nEND\n", 1, 0},
        {"listed block cut short", "COLS_ROWS 3 1\nCELLSIZE VARIABLE 1\nGRID_ORIGIN 0 0\nEND_HEADER\n1 2", 1, 0},
        {"delimiter first: no rows", "COLS_ROWS 2 5\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\nEND\n", 0, 0},
        {"short file is refused", "COLS_ROWS 2 3\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\n1 2\n3 4\n",
         1, 0},
        {"data past the last record is ignored",
         "COLS_ROWS 2 1\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\n1 2\n3 4\nEND\n", 0, 1},
        {"row count from the coordinate block",
         "COLS_ROWS 2 0\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n0 1\n0 END\n1 2\n3 4\nEND\n", 0, 1},
        {"huge counts are refused", "COLS_ROWS 100000 100000\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\nEND\n",
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionGrid grid;
        EXPECT_EQ(LoadSection(grid, c.text), c.result);
        if (c.result == 0) {
            EXPECT_EQ(grid.Rows(), c.rows);
        }
    }
    ProjectionSpec::CreateStandardProjections();
    // A grid without rows loads, but there is nothing to interpolate, so the refusal comes from
    // the conversion.
    ConversionGrid empty;
    ASSERT_EQ(LoadSection(empty, "COLS_ROWS 2 5\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nEND_HEADER\nEND\n"), 0);
    Target t;
    t.cell = 1;
    EXPECT_EQ(BilinearInterpolation::Instance().Convert(t, empty, ProjectionSpec::IDENTITY), 1);

    // A refused conversion leaves the scene without a projection; a good one
    // gives it its own.
    NoScene noScene;
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, Layouts()[0].text), 0);
    // It has neither a spacing nor counts, so its output has no size, and the conversion is
    // refused before a projection is handed to the scene.
    Target sizeless;
    EXPECT_EQ(BilinearInterpolation::Instance().Convert(sizeless, grid, ProjectionSpec::IDENTITY), 1);
    EXPECT_EQ(noScene.adopted, nullptr);
    Target sized;
    sized.cell = 0.5f;
    EXPECT_EQ(BilinearInterpolation::Instance().Convert(sized, grid, ProjectionSpec::IDENTITY), 0);
    EXPECT_EQ(noScene.adopted, ProjectionSpec::IDENTITY);
}

// What would load wrong is refused, with a message naming the file.
TEST(ConversionGrid, RefusesWhatWouldLoadWrong) {
    const std::string regular = "CELLSIZE 1 1\nGRID_ORIGIN 0 0\n";
    // The messages are fragments, searched for in the text on standard error. Rows and columns are
    // counted from 1 in them, and a grid's size is given as rows x columns: COLS_ROWS 2 1 is named
    // 1 x 2. The text 1e999 is too large for a float or a double and so stands for infinity.
    struct Case { const char* what; std::string text; const char* message; } cases[] = {
        {"longitudes that turn", "COLS_ROWS 3 2\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n0 2 1\n0 1\n1 2 3\n4 5 6\nEND\n",
         "x coordinates are not finite and strictly"},
        {"latitudes that repeat", "COLS_ROWS 2 3\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n0 1\n0 1 1\n1 2\n3 4\n5 6\nEND\n",
         "y coordinates are not finite"},
        {"a longitude of infinity", "COLS_ROWS 2 2\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n0 1e999\n0 1\n1 2\n3 4\nEND\n",
         "x coordinates are not finite"},
        {"implicit coordinates that turn", "COLS_ROWS 3 1\nCELLSIZE IMPLICIT\nEND_HEADER\n0 0 1  2 0 2  1 0 3\nEND\n",
         "x coordinates are not finite"},
        {"cut inside the last row", "COLS_ROWS 3 2\n" + regular + "END_HEADER\n1 2 3\n4 5", "ends inside its row 2"},
        {"delimiter inside the last row", "COLS_ROWS 3 2\n" + regular + "END_HEADER\n1 2 3\n4 5\nEND\n",
         "ends inside its row 2"},
        {"partial row cut before its values", "COLS_ROWS 3 2\n" + regular + "SHAPE PARTIAL\nEND_HEADER\n0 3 1 2 3\n0",
         "ends inside its row 2"},
        {"column cut", "LAYOUT COLUMN_MAJOR\nCOLS_ROWS 2 2\n" + regular + "END_HEADER\n1 2\n3", "ends inside its column 2"},
        {"rows ended early by the delimiter", "COLS_ROWS 2 3\n" + regular + "END_HEADER\n1 2\nEND\n",
         "holds 1 of its 3 rows"},
        {"rows ended early by the end of the file", "COLS_ROWS 2 3\n" + regular + "END_HEADER\n1 2\n3 4\n",
         "holds 2 of its 3 rows"},
        {"every value outside VALID_DATA", "COLS_ROWS 2 1\n" + regular + "VALID_DATA LESS_THAN 0\nEND_HEADER\n1 2\nEND\n",
         "no value of the 1 x 2 conversion grid is valid within its VALID_DATA bounds"},
        {"every value missing", "COLS_ROWS 2 1\n" + regular + "END_HEADER\nNaN *\nEND\n",
         "no value of the 1 x 2 conversion grid is valid"},
        {"cut implicit grid", "COLS_ROWS 3010 5751\nCELLSIZE IMPLICIT\nEND_HEADER\n0 0 1  1 0 2\n", "ends inside its row 1"},
        {"implicit grid of whole rows cut", "COLS_ROWS 2 3\nCELLSIZE IMPLICIT\nEND_HEADER\n0 0 1  1 0 2\n",
         "holds 1 of its 3 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionGrid grid;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSection(grid, c.text, "refused.txt"), 1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("refused.txt: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// A large output is shared among threads: every thread count gives the same
// heights, and the progress is reported.
TEST(ConversionGrid, LargeResamplingIsTheSameOnEveryThreadCount) {
    NoScene noScene;
    ProjectionSpec::CreateStandardProjections();
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, Layouts()[1].text), 0);
    BilinearInterpolation& method = BilinearInterpolation::Instance();
    std::vector<float> first;
    // A thread count of 0 comes last, which is also the value put back after the loop for the
    // tests that follow.
    for (int threads : {1, 3, 0}) {
        SCOPED_TRACE(threads);
        method.SetThreads(threads);
        Target target;
        target.cell = 0.002f;  // 1500 x 1000 nodes
        testing::internal::CaptureStdout();
        EXPECT_EQ(method.Convert(target, grid, ProjectionSpec::IDENTITY), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Resampling 1500 x 1000 nodes on "), std::string::npos) << out;
        EXPECT_NE(out.find("Resampled 100%"), std::string::npos) << out;
        // The first run sets the reference; the others must match it exactly, with no tolerance,
        // since a node's height may not depend on how the work was shared out.
        if (first.empty())
            first = target.heights;
        else
            EXPECT_TRUE(target.heights == first);
    }
    method.SetThreads(0);
    ASSERT_EQ(first.size(), 1500u * 1000u);
    EXPECT_FLOAT_EQ(first[0], SourceValue(0, 0) + 1.0f);
}

// While a large output is resampled, the window's events run (a timer fires
// after the first notice, before the last) and the progress reaches the
// script's progressNotice.
TEST(ConversionGrid, LargeResamplingShowsProgressAndServicesEvents) {
    NoScene noScene;
    ProjectionSpec::CreateStandardProjections();
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, Layouts()[1].text), 0);
    TestInterp host;
    Tcl_Interp* interp = host;
    // The timer is due at once but can fire only when the conversion services events. It then
    // records how many notices have come so far; if it did not fire, seenAtTimer would stay unset
    // and the last check would get an error text.
    Tcl_Eval(interp,
             "set ::notices {}; proc progressNotice {text} {lappend ::notices $text}\n"
             "after 0 {set ::seenAtTimer [llength $::notices]}");
    Target target;
    target.cell = 0.002f;  // 1500 x 1000 nodes
    testing::internal::CaptureStdout();
    EXPECT_EQ(BilinearInterpolation::Instance().Convert(target, grid, ProjectionSpec::IDENTITY), 0);
    testing::internal::GetCapturedStdout();
    // Answers the script's result, or the error with a prefix, so that a failed script cannot pass
    // for an expected value.
    auto eval = [interp](const char* script) {
        return Tcl_Eval(interp, script) == TCL_OK ? std::string(Tcl_GetStringResult(interp))
                                                  : "error: " + std::string(Tcl_GetStringResult(interp));
    };
    EXPECT_EQ(eval("string first {Resampling 1500 x 1000 nodes on } [lindex $::notices 0]"), "0");
    EXPECT_EQ(eval("lindex $::notices end"), "Resampled 100%");
    EXPECT_EQ(eval("set ::seenAtTimer"), "1");  // after the start notice, before the last
}

// A large resampling given up (Escape, here from a timer that runs while it
// services events) stops without finishing: the conversion is refused with
// the words, and no "Resampled 100%" is told.
TEST(ConversionGrid, ALargeResamplingGivenUpStops) {
    NoScene noScene;
    ProjectionSpec::CreateStandardProjections();
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, Layouts()[1].text), 0);
    TestInterp host;
    Tcl_Interp* interp = host;
    // A Tcl command is needed because the giving up has to happen inside the conversion, while
    // this thread is busy in Convert; the timer set below calls it.
    Tcl_CreateObjCommand(
        interp, "giveUp",
        [](ClientData, Tcl_Interp*, int, Tcl_Obj* const*) {
            LongWork::GiveUp();
            return TCL_OK;
        },
        nullptr, nullptr);
    Tcl_Eval(interp, "set ::notices {}; proc progressNotice {text} {lappend ::notices $text}\nafter 0 giveUp");
    Target target;
    target.cell = 0.002f;  // 1500 x 1000 nodes
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(BilinearInterpolation::Instance().Convert(target, grid, ProjectionSpec::IDENTITY), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // GiveUp leaves a state behind that outlasts this conversion; Forgive clears it, so that later
    // long work is not given up as well.
    LongWork::Forgive();
    EXPECT_NE(err.find(": the load was given up"), std::string::npos) << err;
    EXPECT_EQ(out.find("Resampled 100%"), std::string::npos) << out;
    Tcl_Eval(interp, "lindex $::notices end");
    EXPECT_NE(std::string(Tcl_GetStringResult(interp)), "Resampled 100%");
}

// Through a real projection the positions of most nodes are interpolated
// along their row between exactly projected ones: every node must still get
// the height that its own exact inverse projection gives.
TEST(ConversionGrid, ApproximatedPositionsGiveTheExactHeights) {
    NoScene noScene;
    ProjectionSpec::CreateStandardProjections();
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, "COLS_ROWS 5 4\nCELLSIZE 0.1 0.1\nGRID_ORIGIN -69.2 30\nEND_HEADER\n"
                                "100 111 122 133 144\n137 150 158 170 187\n174 190 200 207 224\n"
                                "211 222 237 244 255\nEND\n"),
              0);
    ProjectionSpec* zone = UtmZoneTable[19];
    Target target;
    // The source spans 0.4 degrees of longitude around 69 W, the middle of UTM zone 19, which at
    // 30 N is some 38 km, or nearly 1300 columns of 30 m.
    target.cell = 30.0f;
    ASSERT_EQ(BilinearInterpolation::Instance().Convert(target, grid, zone), 0);
    ASSERT_GT(target.outCols, 1000);
    zone->Activate(false);
    int compared = 0;
    for (int r = 0; r < target.outRows; r += 37) {
        for (int c = 0; c < target.outCols; c += 11) {
            double lon = 0, lat = 0;
            ASSERT_EQ(zone->Inverse(target.geoRef[0] + c * 30.0, target.geoRef[1] + r * 30.0, &lon, &lat), 0);
            // The position in source cells from the origin: longitude -68.95 gives 2.5, halfway
            // between columns 2 and 3.
            double fx = (lon + 69.2) / 0.1, fy = (lat - 30.0) / 0.1;
            // Nodes within a few centimetres of the source's edge may fall
            // either side of it.
            if (fx < 0.001 || fy < 0.001 || fx > 3.999 || fy > 2.999) continue;
            int i = int(fx), k = int(fy);
            double tx = fx - i, ty = fy - k;
            // The stored heights carry the offset 1 minus the minimum, here 1 - 100, so the
            // expected value gets the same shift.
            double want = (1 - ty) * ((1 - tx) * grid.Value(k, i) + tx * grid.Value(k, i + 1)) +
                          ty * ((1 - tx) * grid.Value(k + 1, i) + tx * grid.Value(k + 1, i + 1)) + 1.0 - 100.0;
            ASSERT_NEAR(target.H(r, c), want, 0.02) << r << "," << c;
            ++compared;
        }
    }
    // Guards against a loop that skipped nearly all of its nodes and so proved nothing.
    EXPECT_GT(compared, 1000);
}

// An output larger than the method's limit is refused before any array is
// sized (the fuzz targets lower the limit).
TEST(ConversionGrid, OutputPastTheLimitIsRefused) {
    NoScene noScene;
    ProjectionSpec::CreateStandardProjections();
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, Layouts()[0].text), 0);
    BilinearInterpolation& method = BilinearInterpolation::Instance();
    // The limit belongs to the shared instance and is put back to MaxCells below. Both targets go
    // past 1000: 100 x 20 is 2000 nodes. The other one's 0.01f is a little below 0.01, so 3 /
    // 0.01f comes out just over 300 and the message names 301 x 201.
    method.SetOutputLimit(1000);
    Target fine, counted;
    fine.cell = 0.01f;  // about 300 x 200 nodes
    // Counts alone, with no arrays allocated, so the check that the heights stay empty means
    // something.
    counted.cols = 100;
    counted.rows = 20;
    testing::internal::CaptureStderr();
    EXPECT_EQ(method.Convert(fine, grid, ProjectionSpec::IDENTITY), 1);
    EXPECT_EQ(method.Convert(counted, grid, ProjectionSpec::IDENTITY), 1);
    std::string err = testing::internal::GetCapturedStderr();
    method.SetOutputLimit(ConversionGrid::MaxCells);
    EXPECT_TRUE(fine.heights.empty());
    EXPECT_TRUE(counted.heights.empty());
    EXPECT_NE(err.find("grid.txt: Conversion output of 301 x 201 nodes is out of range."), std::string::npos) << err;
    EXPECT_NE(err.find("grid.txt: Conversion output of 100 x 20 nodes is out of range."), std::string::npos) << err;
}

TEST(ConversionGrid, ReadsFromAHandedOverFile) {
    std::string path = WriteFile(TempPath("gutm.txt"), "BEGIN GUTM 1.1\nPROJECT IDENTITY BILINEAR\n"
                                                        "BEGIN CONVERSION_GRID 1.0\n" +
                                                            std::string(Layouts()[0].text) +
                                                            "trailing data the owner reads\n");
    static const char* const gutmKeywords[] = {"PROJECT", ""};
    Persistence owner;
    owner.SetFileType("GUTM", 1, 1);
    owner.SetKeywords(gutmKeywords);
    ASSERT_EQ(owner.OpenForLoad(path.c_str()), 0);
    // Takes the PROJECT line, which leaves the file at the BEGIN line of the grid section.
    ASSERT_NE(owner.ReadLine(true, true), nullptr);
    ConversionGrid grid;
    // The grid has no path of its own: it reads on in the owner's open file from where the owner
    // stopped. ForgetFileInfo then drops the borrowed file, which the owner still needs below.
    grid.CopyFileInfo(owner);
    ASSERT_EQ(grid.Load(), 0);
    grid.ForgetFileInfo();
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.Value(2, 3), SourceValue(2, 3));
    // The owner's file stays open after the section; reading stopped once
    // the known count of records was complete.
    char** fields = owner.ReadLine(false, false);
    ASSERT_NE(fields, nullptr);
    // Three records of four values met the count, so the delimiter was not consumed and is the
    // next line the owner sees.
    EXPECT_STREQ(fields[0], "END");
    fields = owner.ReadLine(false, false);
    ASSERT_NE(fields, nullptr);
    EXPECT_STREQ(fields[0], "trailing");
}

// The extent holds every projected node, also where edges turn: around the
// north pole, and across the equator in a UTM zone.
TEST(ConversionGrid, ExtentHoldsEveryNode) {
    // Has to come before the table, whose rows copy the projection pointers.
    ProjectionSpec::CreateStandardProjections();
    // The corners alone would not do: the rings run from -180 to 180, so their four corners lie on
    // one meridian, and in the UTM zone the western edge reaches furthest west at the equator,
    // between the corner latitudes of -10 and 40.
    struct Case { const char* what; const char* text; ProjectionSpec* projection; } cases[] = {
        {"ring around the pole", "COLS_ROWS 9 3\nCELLSIZE 45 4\nGRID_ORIGIN -180 80\nEND_HEADER\n", ProjectionSpec::NORTH},
        {"ring around the south pole", "COLS_ROWS 9 3\nCELLSIZE 45 4\nGRID_ORIGIN -180 -88\nEND_HEADER\n",
         ProjectionSpec::SOUTH},
        {"across the equator", "COLS_ROWS 4 6\nCELLSIZE 1 10\nGRID_ORIGIN -72 -10\nEND_HEADER\n", UtmZoneTable[19]},
        {"south of the equator", "COLS_ROWS 4 3\nCELLSIZE 1 1\nGRID_ORIGIN -72 -30\nEND_HEADER\n", UtmZoneTable[19]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionGrid grid;
        // Values do not matter here: enough zeros for every cell.
        std::string body = c.text;
        // The largest of these grids has 27 cells, and values after the last record are ignored.
        for (int i = 0; i < 60; ++i) body += "0 ";
        ASSERT_EQ(LoadSection(grid, body + "\n"), 0);
        double minX, minY, maxX, maxY;
        ASSERT_TRUE(ConversionMethod::ComputeExtent(grid, c.projection, &minX, &minY, &maxX, &maxY));
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (float x : grid.XCoords())
            for (float y : grid.YCoords()) {
                double px, py;
                ASSERT_EQ(c.projection->Project(x, y, &px, &py), 0);
                lo[0] = std::min(lo[0], px);
                lo[1] = std::min(lo[1], py);
                hi[0] = std::max(hi[0], px);
                hi[1] = std::max(hi[1], py);
            }
        // The extent must match the outermost nodes to within rounding, so it may neither cut one
        // off nor add a margin.
        EXPECT_DOUBLE_EQ(minX, lo[0]);
        EXPECT_DOUBLE_EQ(minY, lo[1]);
        EXPECT_DOUBLE_EQ(maxX, hi[0]);
        EXPECT_DOUBLE_EQ(maxY, hi[1]);
    }
}

TEST(ConversionGrid, BilinearIsFiledUnderConversion) {
    // Looked up by its bare name within the group, the method must be the shared instance itself
    // and not a second object; its full address puts the group in front.
    EXPECT_EQ(ConversionGroup()->FindAddressable("BILINEAR"), &BilinearInterpolation::Instance());
    EXPECT_STREQ(BilinearInterpolation::Instance().AddressName(), ".Conversion.BILINEAR");
}

// Through a real UTM zone: bilinear interpolation reproduces a function that
// is linear in longitude and latitude, so every inside node must hold that
// function of its own inverse-projected position.
TEST(ConversionGrid, UtmConversionOfALinearField) {
    std::string rows;
    const int cols = 5, nrows = 4;
    // The field is 0 at the grid's south-west corner and grows by 10 a column and 4 a row, so the
    // minimum is 0 and the offset below is 1.
    auto field = [](double lon, double lat) { return 100.0 * (lon + 71.0) + 40.0 * (lat - 42.0); };
    for (int r = 0; r < nrows; ++r) {
        for (int c = 0; c < cols; ++c) rows += std::to_string(field(-71.0 + 0.1 * c, 42.0 + 0.1 * r)) + " ";
        rows += "\n";
    }
    ConversionGrid grid;
    ASSERT_EQ(LoadSection(grid, "COLS_ROWS 5 4\nCELLSIZE 0.1 0.1\nGRID_ORIGIN -71 42\nEND_HEADER\n" + rows + "END\n"),
              0);
    NoScene noScene;
    Target target;
    target.cell = 1000;
    ASSERT_EQ(BilinearInterpolation::Instance().Convert(target, grid, nullptr), 0);
    // No projection given and the scene has none: the zone of the middle
    // longitude (-70.8: zone 19), which the scene adopts.
    ProjectionSpec* zone = UtmZoneTable[UtmZoneIndexForLongitude(-70.8)];
    EXPECT_EQ(noScene.adopted, zone);
    ASSERT_GT(target.outCols, 30);
    ASSERT_GT(target.outRows, 30);
    int inside = 0;
    float zOffset = 1.0f - grid.MinValue();
    for (int r = 0; r < target.outRows; ++r)
        for (int c = 0; c < target.outCols; ++c) {
            double lon = 0, lat = 0;
            ASSERT_EQ(zone->Unproject(target.geoRef[0] + c * 1000.0, target.geoRef[1] + r * 1000.0, &lon, &lat), 0);
            // The upper edges are left out because nodes on or past the last source column and row
            // hold 0.
            bool in = lon >= -71 && lon < -70.6 && lat >= 42 && lat < 42.3;
            if (!in) continue;
            ++inside;
            EXPECT_NEAR(target.H(r, c), field(lon, lat) + zOffset, 2e-3) << r << "," << c;
        }
    // The source is about 33 km each way, so roughly 1000 nodes at 1000 m fall inside; fewer than
    // 500 would mean that the filter or the extent is off.
    EXPECT_GT(inside, 500);
}
