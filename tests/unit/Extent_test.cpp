// Extents: grown point by point, skipping what is not finite, and the boxes
// objects draw.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <string>
#include "FakeViewHost.h"
#include "GlTestContext.h"
#include "ObjectFileReading.h"
#include "geodata/CoordinateGrid.h"
#include "geodata/Curtain.h"
#include "scene/Extent.h"
#include "pose/PoseState.h"
#include "scene/TextureCollection.h"
#include "shell/FramedView.h"
#include "shell/ViewManager.h"

TEST(Extent, GrowsPointByPointAndSkipsWhatIsNotFinite) {
    Extent box;
    double out[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(box.ToBounds(out));
    EXPECT_EQ(out[0], 1.0) << "untouched while empty";
    box.Add(1, 2, 3);
    box.Add(-4, 5, std::nan(""));
    box.Add(-1, 7, -2);
    ASSERT_TRUE(box.ToBounds(out));
    const double expected[6] = {7, 2, 1, -1, 3, -2};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]) << i;
}

// Objects whose bounds are not their drawn box answer the drawn box.
TEST(Extent, ObjectsAnswerTheBoxTheyDraw) {
    ScratchDir dir;
    CoordinateGrid grid;
    ASSERT_EQ(ReadObjectFile(grid, dir.Write("g.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 300 200 50\n"
                                                      "LOCAL_ORIGIN 1000 2000 -50\n")),
              0);
    double b[6];
    ASSERT_TRUE(grid.GetExtent(b));
    const double gridBox[6] = {200, 0, 300, 0, 50, 0};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b[i], gridBox[i]) << "grid " << i;

    // Two columns whose tops stand at 10 and 20, 4 and 2 samples of 5 below.
    Curtain curtain;
    ASSERT_EQ(ReadObjectFile(curtain, dir.Write("c.ctn", "BEGIN CURTAIN 1.0\nRGB\nNCOLS 2\nZ_STEP 5\n"
                                                         "LOCAL_ORIGIN 500000 7000000 -100\n"
                                                         "100 200 10 4 FF0000FF0000FF0000FF0000\n"
                                                         "300 250 20 2 00FF0000FF00\n")),
              0);
    ASSERT_TRUE(curtain.GetExtent(b));
    const double curtainBox[6] = {250, 200, 300, 100, 20, -10};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b[i], curtainBox[i]) << "curtain " << i;

    // A board 100 wide and 60 high turned by 90 degrees: its frame's y axis
    // (150 away) points west.
    TextureCollection photos;
    ASSERT_EQ(ReadObjectFile(photos, dir.Write("p.img", "BEGIN IMAGEFILE 1.1\nBILLBOARD\nLOCAL_ORIGIN 0 0 0\n"
                                                        "1000 2000 30 90 60 100 none.ppm\n")),
              0);
    ASSERT_TRUE(photos.GetExtent(b));
    ASSERT_NE(photos.Textures()->At(0), nullptr);
    const float* at = photos.Textures()->At(0)->Position();  // in the collection's frame
    const double photoBox[6] = {at[1] + 50, at[1] - 50, at[0], at[0] - 150, at[2] + 30, at[2] - 30};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], photoBox[i], 1e-3) << "photos " << i;
}
