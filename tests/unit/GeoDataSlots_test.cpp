// The column slots of the data sets: the glyph column of points and the
// normal columns of triangles share the first slot past the shared ones,
// and each class reads only its own.
#include <gtest/gtest.h>

#include <string>

#include "ObjectFileReading.h"
#include "geodata/DataLines.h"
#include "geodata/DataPoints.h"
#include "geodata/DataTriangles.h"

namespace {

TEST(GeoDataSlots, EachClassKeepsItsOwnColumnsPastTheSharedOnes) {
    ScratchDir dir;
    DataPoints points;
    std::string err;
    ASSERT_EQ(0, ReadObjectFile(points, dir.Write("p.gdp",
                                                 "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nN_COLUMNS 4\nXYZ\n"
                                                 "GLYPH COLUMN 4\nCOLOR CONSTANT CODE W\nLOCAL_ORIGIN 0 0 0\n"
                                                 "0 0 0 SPH\n"),
                                &err))
        << err;
    EXPECT_EQ(3, points.ColumnOfSlot(GeoData::SlotGlyph));
    EXPECT_EQ(-1, points.ColumnOfSlot(GeoData::SlotNormalY));

    DataTriangles triangles;
    ASSERT_EQ(0, ReadObjectFile(triangles, dir.Write("t.gdt",
                                                    "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nN_COLUMNS 6\nXYZ\n"
                                                    "NORMALS XYZ_COLUMNS 4 5 6\nCOLOR CONSTANT CODE W\n"
                                                    "LOCAL_ORIGIN 0 0 0\nNEW 3\n0 0 0 0 0 1\n1 0 0 0 0 1\n"
                                                    "0 1 0 0 0 1\n"),
                                &err))
        << err;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(3 + k, triangles.ColumnOfSlot(GeoData::SlotNormalX + k)) << k;
    EXPECT_EQ(32767, triangles.Record(0).normals[2]);

    // Lines have no slots of their own.
    DataLines lines;
    EXPECT_EQ(-1, lines.ColumnOfSlot(GeoData::SharedSlotCount));
    EXPECT_EQ(-1, lines.ColumnOfSlot(GeoData::SlotTextureT));
}

}  // namespace
