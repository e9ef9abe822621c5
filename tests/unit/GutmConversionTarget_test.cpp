// A conversion filling a real GUTM object through its target adapter.
#include <gtest/gtest.h>
#include <string>

#include "geodata/ConversionGrid.h"
#include "geodata/Gutm.h"
#include "geodata/GutmConversionTarget.h"
#include "pose/ProjectionSpec.h"
#include "TestFiles.h"

// Converts a 2 x 2 grid of heights 0 to 3 into a GUTM of finer cells. Heights are raised so that
// the lowest becomes 1, and the origin's z of -1 takes the shift back out.
TEST(GutmConversionTarget, FillsTheGutmGrid) {
    ScratchDir scratch;
    const std::string path = scratch.Write("grid.txt", "BEGIN CONVERSION_GRID 1.0\nCOLS_ROWS 2 2\nCELLSIZE 1 1\n"
                                                       "GRID_ORIGIN 0 0\nEND_HEADER\n0 1\n2 3\nEND\n");
    ConversionGrid grid;
    grid.SetFilePath(path.c_str());
    ASSERT_EQ(grid.Load(), 0);

    ConversionScene saved = ConversionSceneHooks();
    // With no projection on offer and the adopted one ignored, the conversion needs no scene.
    ConversionSceneHooks().get = []() -> ProjectionSpec* { return nullptr; };
    ConversionSceneHooks().adopt = [](ProjectionSpec*) {};
    ProjectionSpec::CreateStandardProjections();
    Gutm gutm;
    // Set before converting because it decides the node count: the source spans 1 unit, and 1 /
    // 0.25 = 4 columns and rows.
    gutm.Grid().cellSize = 0.25f;
    GutmConversionTarget target(gutm);
    ASSERT_EQ(BilinearInterpolation::Instance().Convert(target, grid, ProjectionSpec::IDENTITY), 0);
    ConversionSceneHooks() = saved;

    const GutmGrid& g = gutm.Grid();
    EXPECT_EQ(g.cols, 4);
    EXPECT_EQ(g.rows, 4);
    EXPECT_EQ(g.cellSize, 0.25f);
    EXPECT_FLOAT_EQ(g.Height(2, 1), 2.25f);  // 1.25 + (1 - minimum 0)
    EXPECT_EQ(g.minHeight, 1.0f);
    EXPECT_EQ(g.maxHeight, 4.0f);
    EXPECT_TRUE(g.HasHeights());  // so the GUTM reads no node block after
    double geoRef[3];
    gutm.GetGeoRef(geoRef);
    EXPECT_EQ(geoRef[0], 0.0);
    EXPECT_EQ(geoRef[1], 0.0);
    EXPECT_EQ(geoRef[2], -1.0);
}
