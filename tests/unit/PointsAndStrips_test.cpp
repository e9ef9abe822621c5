// Point clouds and triangle strips: both free-format readers as tables of
// small files, colour letters, the marker glyph, the strip drawing order
// (odd strips keep their last vertex) and the one-item-a-tick progressive
// passes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ObjectFileReading.h"
#include "core/DrawContext.h"
#include "geodata/FreeFormatScanner.h"
#include "geodata/Points.h"
#include "geodata/Triangles.h"

namespace {

// One row for either reader table: a file's content and what reading it must give. A failed read
// may still leave a count above 0, because items read whole before the fault are kept.
struct ReadCase {
    const char* name;
    std::string file;
    int result;
    int count;            // points or strips read
    const char* message;  // on the error stream ("" when none)
};

}  // namespace

TEST(Points, ReaderTable) {
    const std::string head = "% markers\nBEGIN MARKERS 1.0\nCOUNT ";
    // In the row that ends early the second point has no z, so the result is 1 while the count
    // stays at the one whole point.
    const ReadCase cases[] = {
        {"xyz only", head + "2\nXYZ\nORIGIN 10 20 30\n1 2 3\n4 5 6\n", 0, 2, ""},
        {"colours", head + "3\nXYZC\nORIGIN 0 0 0\n1 2 3 red\n1 2 3 Red\n1 2 3 K\n", 0, 3, ""},
        {"all fields", head + "1\nXYZDCT\nORIGIN 0 0 0\n1 2 3 0.5 G \"a buoy\nat [exit 3] $x\"\n", 0, 1, ""},
        {"no begin", "MARKERS 1.0 COUNT 1 XYZ ORIGIN 0 0 0 1 2 3\n", 1, 0, "has no BEGIN"},
        {"empty", "", 1, 0, "has no BEGIN"},
        {"ends early", head + "3\nXYZ\nORIGIN 0 0 0\n1 2 3\n4 5\n", 1, 1, "breaks off in point 2 of 3"},
        {"unclosed text", head + "1\nXYZDCT\nORIGIN 0 0 0\n1 2 3 1 R \"never closed\n", 1, 0,
         "breaks off in point 1 of 1"},
        {"negative count", head + "-4\nXYZ\nORIGIN 0 0 0\n", 1, 0, "a count of 0 to 10000000, not -4"},
        {"huge count", head + "99999999999\nXYZ\nORIGIN 0 0 0\n", 1, 0, "a count of 0 to"},
        {"word for number", head + "1\nXYZ\nORIGIN 0 0 0\n1 two 3\n", 1, 0, "breaks off in point 1 of 1"},
        {"no origin", head + "1\nXYZ\nORIGIN 0 0\n", 1, 0, "a layout word and an origin"},
    };
    for (const ReadCase& c : cases) {
        ScratchDir dir;
        std::string file = dir.Write("m.point", c.file);
        Points points;
        std::string errors;
        EXPECT_EQ(ReadObjectFile(points, file, &errors), c.result) << c.name << ": " << errors;
        EXPECT_EQ(points.Count(), c.count) << c.name;
        if (*c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        else
            EXPECT_EQ(errors, "") << c.name;
        // The static reader takes the same file. Its result is folded to 0 or 1 because the table
        // tells success from failure and no more.
        EXPECT_EQ(Points::ReadFromPath(file.c_str()) == 0 ? 0 : 1, c.result) << c.name;
    }
}

TEST(Points, RecordsColoursAndTexts) {
    ScratchDir dir;
    Points xyz;
    // The header words are shortened to M, N and O here and read just as well: their place counts,
    // not their spelling.
    ASSERT_EQ(ReadObjectFile(xyz, dir.Write("a.point", "BEGIN M 1\nN 1\nXYZ\nO 10 20 30\n1 2 3\n")), 0);
    // The XYZ layout carries neither colour nor size, so the defaults show: colour 5 and size 1.
    EXPECT_EQ(xyz.ColourIndex(0), 5);
    EXPECT_FLOAT_EQ(xyz.Size(0), 1.0f);
    double geoRef[3];
    xyz.GetGeoRef(geoRef);
    EXPECT_DOUBLE_EQ(geoRef[2], 30.0);

    Points coloured;
    ASSERT_EQ(ReadObjectFile(coloured, dir.Write("b.point", "BEGIN M 1\nN 3\nXYZC\nO 0 0 0\n"
                                                               "1 2 3 red\n1 2 3 Red\n1 2 3 K\n")),
              0);
    // The first letter decides and case matters: red falls to the default 5, while Red gives 0. K
    // is not among the letters with an index of their own.
    EXPECT_EQ(coloured.ColourIndex(0), 5);
    EXPECT_EQ(coloured.ColourIndex(1), 0);
    EXPECT_EQ(coloured.ColourIndex(2), 5);
    const struct {
        const char* word;
        int index;
    } letters[] = {{"R", 0}, {"G", 1}, {"B", 2}, {"Y", 3}, {"M", 4}, {"A", 6}, {"C", 7}, {"D", 8}, {"E", 9}, {"", 5}};
    for (const auto& l : letters) EXPECT_EQ(Points::ColourIndexOf(l.word), l.index) << l.word;
    EXPECT_FLOAT_EQ(Points::MarkerColour(1)[1], 0.8f);

    Points full;
    ASSERT_EQ(ReadObjectFile(full, dir.Write("c.point", "BEGIN M 1\nN 1\nXYZDCT\nO 0 0 0\n"
                                                          "1 2 3 0.5 G \"a buoy\nat [exit 3]\"\n")),
              0);
    EXPECT_FLOAT_EQ(full.Position(0)[0], 1.0f);
    EXPECT_FLOAT_EQ(full.Size(0), 0.5f);
    EXPECT_EQ(full.ColourIndex(0), 1);
    EXPECT_EQ(full.Text(0), "a buoy\nat [exit 3]");

    // A text longer than the reader keeps is cut, with a note.
    std::string longText(FreeFormatScanner::kMaxText + 10, 'x');
    Points cut;
    std::string errors;
    ASSERT_EQ(ReadObjectFile(cut, dir.Write("d.point", "BEGIN M 1\nN 1\nXYZDCT\nO 0 0 0\n1 2 3 1 R \"" + longText + "\"\n"),
                             &errors),
              0);
    EXPECT_EQ(cut.Text(0).size(), FreeFormatScanner::kMaxText);
    EXPECT_NE(errors.find("was cut"), std::string::npos);
}

TEST(Points, GlyphIsAConeOnAStick) {
    Points points;
    // Vertices 0 to 31 run round a circle in steps of 360 / 32 = 11.25 degrees, which puts vertex
    // 8 at 90. Vertices 32 and 33 are apart from the circle, at heights 1 and -50.
    EXPECT_FLOAT_EQ(points.GlyphVertex(32)[2], 1.0f);
    EXPECT_FLOAT_EQ(points.GlyphVertex(33)[2], -50.0f);
    EXPECT_NEAR(points.GlyphVertex(8)[0], 2.0f, 1e-6);  // 90 degrees: (2 sin a, 2 cos a)
    EXPECT_NEAR(points.GlyphVertex(8)[1], 0.0f, 1e-6);
    for (int i = 0; i < 32; ++i) {
        const int16_t* n = points.GlyphNormal(i);
        // Unit normals are stored as 16-bit integers scaled to 32767. Rounding the components
        // shifts the length a little, which the tolerance of 3 allows for.
        const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        EXPECT_NEAR(length, 32767.0, 3.0) << i;
        EXPECT_GT(n[2], 0) << i;  // the faces look up and out
    }
}

TEST(Strips, ReaderTable) {
    // A strip file holds a name, a strip count, an origin, two corners, then a vertex count and
    // vertices for each strip; line breaks are free. In the short strip the second vertex has no
    // z, and the unfinished strip is not counted.
    const ReadCase cases[] = {
        {"two strips", "ridge\n2\n0 0 0\n0 0 0 10 10 10\n3 0 0 0 1 0 0 0 1 0\n4 0 0 0 1 0 0 0 1 0 1 1 0\n", 0, 2, ""},
        {"no strips", "empty 0 0 0 0 0 0 0 1 1 1\n", 0, 0, ""},
        {"empty file", "", 1, 0, "is empty"},
        {"ends early", "r 2 0 0 0 0 0 0 1 1 1 3 0 0 0 1 0 0 0 1 0\n", 1, 1, "strip 2 needs a vertex count"},
        {"short strip", "r 1 0 0 0 0 0 0 1 1 1 3 0 0 0 1 0\n", 1, 0, "strip 1 ends or breaks off at vertex 2 of 3"},
        {"negative count", "r -1 0 0 0 0 0 0 1 1 1\n", 1, 0, "the strip count must be a whole number"},
        {"huge vertices", "r 1 0 0 0 0 0 0 1 1 1 99999999999 0\n", 1, 0, "strip 1 needs a vertex count from 0"},
        {"missing corner", "r 1 0 0 0 0 0 0 1 1\n", 1, 0, "an origin and two corners"},
    };
    for (const ReadCase& c : cases) {
        ScratchDir dir;
        std::string file = dir.Write("s.strip", c.file);
        Triangles strips;
        std::string errors;
        EXPECT_EQ(ReadObjectFile(strips, file, &errors), c.result) << c.name << ": " << errors;
        EXPECT_EQ(strips.StripCount(), c.count) << c.name;
        if (*c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        else
            EXPECT_EQ(errors, "") << c.name;
        EXPECT_EQ(Triangles::ReadFromPath(file.c_str()) == 0 ? 0 : 1, c.result) << c.name;
    }
}

TEST(Strips, BoundsAndNormals) {
    ScratchDir dir;
    Triangles strips;
    // The corners reach well beyond the vertices, which lie between 0 and 1, so the check below
    // shows that the bounds come from the file's header.
    ASSERT_EQ(ReadObjectFile(strips, dir.Write("n.strip", "r 1\n5 6 7\n-1 -2 -3 4 5 6\n"
                                                           "4 0 0 0 1 0 0 0 1 0 1 1 0\n")),
              0);
    double bounds[6];
    strips.GetLocalBounds(bounds);
    // The order is y max, y min, x max, x min, z max, z min. The corners (-1, -2, -3) and (4, 5,
    // 6) give 5, -2, 4, -1, 6, -3; the origin is not added in.
    const double expected[6] = {5, -2, 4, -1, 6, -3};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(bounds[i], expected[i]) << i;
    // A flat strip in z = 0, wound alternately: every normal points one way,
    // the first two take the third's.
    const Triangles::Strip& s = strips.StripAt(0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.normals[3 * k], 0) << k;
        EXPECT_EQ(std::abs(s.normals[3 * k + 2]), 32767) << k;
        EXPECT_EQ(s.normals[3 * k + 2], s.normals[2]) << k;
    }
}

TEST(Strips, DrawOrderKeepsTheLastVertexOfOddStrips) {
    // The step counts pairs of vertices, so both edges of the strip stay in turn. With 21 vertices
    // and step 5 the pairs start at 0, 10 and 20, and 20 has no partner, so it goes in alone. One
    // vertex or none gives an empty order.
    const struct {
        int n, step;
        std::vector<int> order;
    } cases[] = {
        {4, 1, {0, 1, 2, 3}},
        {5, 1, {0, 1, 2, 3, 4}},
        {21, 5, {0, 1, 10, 11, 20}},
        {3, 1, {0, 1, 2}},
        {1, 1, {}},
        {0, 1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Triangles::DrawOrder(c.n, c.step), c.order) << c.n << " " << c.step;
    EXPECT_EQ(Triangles::InteractiveStep(1.0f), 5);
    EXPECT_EQ(Triangles::InteractiveStep(0.001f), 1);
}

TEST(Strips, ProgressiveOneStripATickOfTheDominantEye) {
    ScratchDir dir;
    Triangles strips;
    // Three strips without vertices: the ticks can be counted with nothing to draw.
    ASSERT_EQ(ReadObjectFile(strips, dir.Write("p.strip", "r 3 0 0 0 0 0 0 1 1 1 0 0 0\n")), 0);
    DrawContext context;
    context.dominantEye = 0;
    // The other eye redraws the same strip.
    EXPECT_FALSE(strips.DrawProgressive(1, context));
    EXPECT_EQ(strips.ProgressIndex(), 0);
    // One tick for each of the three strips returns false; the tick after the last one reports the
    // end.
    for (int tick = 0; tick < 3; ++tick) EXPECT_FALSE(strips.DrawProgressive(0, context)) << tick;
    EXPECT_TRUE(strips.DrawProgressive(0, context));
    strips.RestartDraw();
    EXPECT_EQ(strips.ProgressIndex(), 0);
    // Eye 2 moves the index on although the dominant eye is 0, which eye 1 above did not.
    EXPECT_FALSE(strips.DrawProgressive(2, context));
    EXPECT_EQ(strips.ProgressIndex(), 1);
}
