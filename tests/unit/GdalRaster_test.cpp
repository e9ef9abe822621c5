// One band read into the scene's frame: a geographic grid with no no-data
// value of its own, written by gdal_translate, warped into a UTM zone ten
// degrees west of it (a second file joining a scene framed by the first),
// where its footprint is turned by some six degrees.  The warped raster is
// the footprint's bounding box, and its nodes outside the footprint must
// come back as holes (NaN), never as heights the file does not hold: a
// zero there would stand as a wall at sea level along the terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "TestFiles.h"
#include "core/UtmFrame.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/gdal/GdalReads.h"

namespace {

// 20 x 20 cells of 0.05 degrees from (-71, 40), all between -300 and -100
// m; with no NODATA_value line, GDAL gives the band none.
std::string GeographicGridWithoutNoData(const ScratchDir& dir) {
    std::string text = "ncols 20\nnrows 20\nxllcorner -71\nyllcorner 40\ncellsize 0.05\n";
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 20; ++c) text += std::to_string(-100 - 5 * r - 5 * c) + (c < 19 ? " " : "\n");
    }
    dir.Write("geo.asc", text);
    const std::string tif = dir.PathOf("geo.tif");
    const std::string command = "gdal_translate -q -a_srs EPSG:4326 -ot Float32 '" + dir.PathOf("geo.asc") + "' '" +
                                tif + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return tif;
}

}  // namespace

TEST(GdalRaster, NodesAWarpLeavesWithoutSourceAreHoles) {
    ScratchDir dir;
    RasterSource source;
    source.path = GeographicGridWithoutNoData(dir);

    GridCells plain;
    std::string reason;
    ASSERT_TRUE(ReadGridInFrame(source, RasterFrame(), 1, 1 << 20, plain, &reason)) << reason;
    EXPECT_FALSE(plain.hasNoData);
    EXPECT_FALSE(plain.warped);
    ASSERT_EQ(plain.width * plain.height, 400);

    RasterFrame frame;
    frame.target = UtmFrame::Definition(17);
    GridCells warped;
    ASSERT_TRUE(ReadGridInFrame(source, frame, 1, 1 << 20, warped, &reason)) << reason;
    EXPECT_TRUE(warped.warped);
    ASSERT_GT(warped.width, 0);
    ASSERT_GT(warped.height, 0);
    int holes = 0, heights = 0;
    std::string outside;
    for (int i = 0; i < warped.width * warped.height; ++i) {
        const float v = warped.values[i];
        if (std::isnan(v)) {
            ++holes;
        } else if (v >= -300.0f && v <= -100.0f) {
            ++heights;
        } else if (outside.empty()) {
            outside = "node " + std::to_string(i % warped.width) + " " + std::to_string(i / warped.width) + ": " +
                      std::to_string(v);
        }
    }
    EXPECT_EQ(outside, "") << "a height the file does not hold";
    EXPECT_GE(holes, 4);
    EXPECT_GE(heights, warped.width * warped.height / 2);
}
