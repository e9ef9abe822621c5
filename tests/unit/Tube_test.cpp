// Tubes: the reader as a table of small files, ring geometry and radii,
// colours per segment and per record, the spline's record count (and its
// colours and radii, one a record after it), and zero-length segments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ObjectFileReading.h"
#include "core/DrawContext.h"
#include "geodata/Tube.h"

namespace {

// Both arguments must be whole lines ending in their own newline; a header line without one would
// run into LOCAL_ORIGIN.
std::string TubeFile(const std::string& header, const std::string& records) {
    return "BEGIN TUBE 1.0\n" + header + "LOCAL_ORIGIN 0 0 0\n" + records;
}

double Distance(const float* a, const float* b) {
    return std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1]) +
                     double(a[2] - b[2]) * (a[2] - b[2]));
}

// An empty message demands that the read reports nothing, while any other text must appear
// somewhere in the errors. The records value is compared just where result is 0.
struct ReadCase {
    const char* name;
    std::string file;
    int result;
    int records;
    const char* message;
};

}  // namespace

// Each file is read twice, through ReadObjectFile and by Tube::ReadFromPath, and both must agree
// on success or failure. A record is three coordinates plus as many numbers as XYZ says: with XYZ
// 4 a line holds 7.
TEST(Tube, ReaderTable) {
    const ReadCase cases[] = {
        {"plain", TubeFile("N_RECORDS 3\n", "0 0 0\n10 0 0\n20 0 0\n"), 0, 3, ""},
        {"one extra column", TubeFile("N_RECORDS 2\nXYZ 1\n", "0 0 0 1\n10 0 0 0\n"), 0, 2, ""},
        {"four extra columns", TubeFile("N_RECORDS 2\nXYZ 4\nDIA 1\n", "0 0 0 1 2 7 7\n10 0 0 0 3 8 8\n"), 0, 2, ""},
        {"no records", TubeFile("N_RECORDS 0\n", ""), 0, 0, ""},
        {"one record", TubeFile("N_RECORDS 1\n", "5 5 5\n"), 0, 1, ""},
        {"ends early", TubeFile("N_RECORDS 3\n", "0 0 0\n1 1 1\n"), 1, 0, "ends or breaks off in record 3 of 3"},
        {"word in record", TubeFile("N_RECORDS 1\n", "0 x 0\n"), 1, 0, "breaks off in record 1 of 1 at x"},
        {"negative records", TubeFile("N_RECORDS -2\n", ""), 1, 0, "N_RECORDS must be a whole number from 0 to"},
        {"huge records", TubeFile("N_RECORDS 4000000000\n", ""), 1, 0, "N_RECORDS must be a whole number"},
        {"bad columns", TubeFile("XYZ -1\n", ""), 1, 0, "XYZ must be a whole number from 0 to 100"},
        {"spline too long", TubeFile("N_RECORDS 200000\nSPLINE\n", std::string(200000, '\n').replace(0, 0, "")), 1, 0,
         "ends or breaks off"},
    };
    for (const ReadCase& c : cases) {
        ScratchDir dir;
        std::string file = dir.Write("t.tube", c.file);
        Tube tube;
        std::string errors;
        EXPECT_EQ(ReadObjectFile(tube, file, &errors), c.result) << c.name << ": " << errors;
        if (c.result == 0) {
            EXPECT_EQ(tube.RecordCount(), c.records) << c.name;
        }
        if (*c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        else
            EXPECT_EQ(errors, "") << c.name;
        EXPECT_EQ(Tube::ReadFromPath(file.c_str()) == 0 ? 0 : 1, c.result) << c.name;
    }
}

// DIA 3 puts the ring points 3 units from their record, so the number acts as a radius here. The
// path turns at the second record, so rings are tested at a bend as well as at the ends.
TEST(Tube, RingsAroundTheRecords) {
    ScratchDir dir;
    Tube tube;
    ASSERT_EQ(ReadObjectFile(tube, dir.Write("r.tube", TubeFile("N_RECORDS 3\nDIA 3\n", "0 0 0\n10 0 0\n20 5 0\n"))), 0);
    ASSERT_EQ(tube.RingPoints(), 20);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 20; ++k) {
            EXPECT_NEAR(Distance(tube.RingPoint(i, k), tube.Point(i)), 3.0, 1e-4) << i << " " << k;
            const int16_t* n = tube.RingNormal(i, k);
            // Normals are 16-bit integers with 32767 standing for 1. Cutting the three parts to
            // whole numbers moves the length by at most the square root of 3, which the slack of 3
            // covers.
            EXPECT_NEAR(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 32767.0, 3.0);
        }
    // The first ring stands across the first segment (along x).
    for (int k = 0; k < 20; ++k) EXPECT_NEAR(tube.RingPoint(0, k)[0], 0.0f, 1e-4) << k;
    // The last record takes the normals of the one before it.
    for (int k = 0; k < 20; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(tube.RingNormal(2, k)[c], tube.RingNormal(1, k)[c]);
    // The local bounds are the 100-unit box from the GeoRef.
    double bounds[6];
    tube.GetLocalBounds(bounds);
    EXPECT_DOUBLE_EQ(bounds[0], 100.0);
    EXPECT_DOUBLE_EQ(bounds[5], 0.0);
}

TEST(Tube, RadiusPerRecord) {
    ScratchDir dir;
    // The radius depends on the column count. With two extra columns the second one scales it, as
    // worked out in the first row; with three, the same 0.5 is ignored and DIA's 3 stands. Without
    // DIA the radius is 2.
    const struct {
        const char* header;
        const char* records;
        float radius0;
    } cases[] = {
        {"DIA 3\nXYZ 2\n", "0 0 0 1 0.5\n10 0 0 1 1\n", 4.5f},  // 0.5 x 3 x 3, as stored tubes look
        {"DIA 3\nXYZ 3\n", "0 0 0 1 0.5 9\n10 0 0 1 1 9\n", 3.0f},
        {"DIA 3\nXYZ 1\n", "0 0 0 1\n10 0 0 1\n", 3.0f},
        {"", "0 0 0\n10 0 0\n", 2.0f},
    };
    for (const auto& c : cases) {
        Tube tube;
        ASSERT_EQ(ReadObjectFile(tube, dir.Write("d.tube", TubeFile(std::string("N_RECORDS 2\n") + c.header, c.records))),
                  0);
        EXPECT_FLOAT_EQ(tube.Radius(0), c.radius0) << c.header;
        EXPECT_NEAR(Distance(tube.RingPoint(0, 3), tube.Point(0)), c.radius0, 1e-4) << c.header;
    }
}

TEST(Tube, Colours) {
    ScratchDir dir;
    Tube alternating;
    ASSERT_EQ(ReadObjectFile(alternating, dir.Write("a.tube", TubeFile("N_RECORDS 3\nXYZ 0\nCOLOR 1 0 0 0 0 1\n",
                                                                       "0 0 0\n1 0 0\n2 0 0\n"))),
              0);
    // With XYZ 0 there is no column to blend by, so the two colours alternate, and segment 0 takes
    // the second one of the COLOR line.
    EXPECT_FLOAT_EQ(alternating.SegmentColour(0)[2], 1.0f);  // colourB
    EXPECT_FLOAT_EQ(alternating.SegmentColour(1)[0], 1.0f);  // colourA

    Tube blended;
    ASSERT_EQ(ReadObjectFile(blended, dir.Write("b.tube", TubeFile("N_RECORDS 3\nXYZ 1\nCOLOR 1 0 0 0 0 1\n",
                                                                   "0 0 0 1\n1 0 0 0\n2 0 0 0.5\n"))),
              0);
    // The extra column is the share of the first colour: 0.5 gives 0.5 x red + 0.5 x blue = (0.5,
    // 0, 0.5). Three records make two segments, yet index 2 must have a colour too.
    const float expected[3][3] = {{1, 0, 0}, {0, 0, 1}, {0.5f, 0, 0.5f}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(blended.SegmentColour(i)[c], expected[i][c]) << i << c;
}

TEST(Tube, SplineNineRecordsForEachOneRead) {
    ScratchDir dir;
    std::string records;
    // The first extra column flips between 0 and 1 to drive the colours; the second stays 1, so
    // the radius should come to 1 x 2 x 2 = 4 along the whole spline.
    for (int i = 0; i < 10; ++i) records += std::to_string(10 * i) + " 0 0 " + (i % 2 ? "1" : "0") + " 1\n";
    Tube tube;
    ASSERT_EQ(ReadObjectFile(tube, dir.Write("s.tube", TubeFile("N_RECORDS 10\nSPLINE\nXYZ 2\nDIA 2\n", records))), 0);
    ASSERT_EQ(tube.RecordCount(), 90);
    // Record i at parameter i x 9 / 90 = 0.1 i: on an even straight path,
    // x near 10 x 0.1 i (the spline eases at its ends); the last record read
    // is not among them.
    EXPECT_FLOAT_EQ(tube.Point(0)[0], 0.0f);
    EXPECT_NEAR(tube.Point(45)[0], 45.0f, 0.5f);
    // The last parameter is 89 x 0.1 = 8.9, short of the tenth record at parameter 9, so x stays
    // below 90.
    EXPECT_LT(tube.Point(89)[0], 90.0f);
    // Colours and radii follow the records along the spline: all 90 exist.
    for (int i = 0; i < 90; ++i) {
        EXPECT_FLOAT_EQ(tube.Radius(i), 4.0f) << i;
        EXPECT_TRUE(std::isfinite(tube.SegmentColour(i)[0])) << i;
    }
}

// A zero-length segment has no direction, and dividing by its length would put NaN into the ring
// points. EXPECT_NEAR fails on NaN, so the distance check catches that as well as a collapsed
// ring. With no DIA line the radius is 2.
TEST(Tube, ZeroLengthSegmentsKeepTheTubeOpen) {
    ScratchDir dir;
    const char* paths[] = {
        "0 0 0\n0 0 0\n10 0 0\n20 0 0\n",    // zero-length first segment
        "0 0 0\n10 0 0\n10 0 0\n20 0 0\n",   // zero-length inner segment
        "0 0 0\n10 10 10\n20 20 20\n",       // U starts along the path
        "5 5 5\n5 5 5\n5 5 5\n",             // no length at all
    };
    for (const char* p : paths) {
        Tube tube;
        int n = 0;
        // N_RECORDS is counted from the newlines, so each path must end in one or its last record
        // would not be counted.
        for (const char* c = p; *c; ++c) n += *c == '\n';
        ASSERT_EQ(ReadObjectFile(tube, dir.Write("z.tube", TubeFile("N_RECORDS " + std::to_string(n) + "\n", p))), 0);
        for (int i = 0; i < tube.RecordCount(); ++i)
            for (int k = 0; k < 20; ++k) {
                EXPECT_NEAR(Distance(tube.RingPoint(i, k), tube.Point(i)), 2.0, 1e-3) << p << " " << i << " " << k;
            }
    }
}

TEST(Tube, StepsAndProgress) {
    EXPECT_EQ(Tube::InteractiveStep(1.0f), 7);
    EXPECT_EQ(Tube::InteractiveStep(0.001f), 1);
    ScratchDir dir;
    std::string records;
    for (int i = 0; i < 25; ++i) records += std::to_string(i) + " 0 0\n";
    Tube tube;
    ASSERT_EQ(ReadObjectFile(tube, dir.Write("p.tube", TubeFile("N_RECORDS 25\n", records))), 0);
    DrawContext context;
    context.dominantEye = 1;
    // The call with 0 leaves the row at 0, and three more calls are needed to finish the 25
    // records.
    EXPECT_FALSE(tube.DrawProgressive(0, context));
    EXPECT_EQ(tube.ProgressRow(), 0);
    EXPECT_FALSE(tube.DrawProgressive(1, context));
    EXPECT_FALSE(tube.DrawProgressive(2, context));
    EXPECT_TRUE(tube.DrawProgressive(2, context));
    // The row ends past the 25 records: it is not clamped to the count, so it cannot serve as a
    // record index.
    EXPECT_EQ(tube.ProgressRow(), 30);
    tube.DrawInteractive(1.0f, context);
    EXPECT_EQ(tube.ProgressRow(), 0);
}
