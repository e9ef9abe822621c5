// The tabular data sets: the shared header keywords and their refusals,
// record blocks, short files, colour letters, glyph words, tube facets,
// triangle normals (degenerate faces included) and picking to a record.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"
#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "core/Interactor.h"
#include "core/TclHost.h"
#include "geodata/ColourCode.h"
#include "geodata/DataLines.h"
#include "geodata/DataPoints.h"
#include "geodata/DataTriangles.h"
#include "geodata/Glyph.h"
#include "scene/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "textures/Clut.h"
#include "GlTestContext.h"

namespace {

class GeoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        interp = Tcl_CreateInterp();
        TclHost::Interp = interp;
        Tcl_Eval(interp, "set ::info {}\nproc appendObjectInfo {text} { append ::info $text }\n"
                         "proc clearObjectInfo {} { set ::info {} }\nproc bgerror {m} {}\n");
        scene = new Scene3D();
    }
    void TearDown() override {
        delete scene;
        TclHost::Interp = nullptr;
        Tcl_DeleteInterp(interp);
    }
    // Writes the file and reads it into object; answers Read's result and
    // leaves the error stream in err.
    int Load(Object& object, const std::string& name, const std::string& text) {
        const std::string path = WriteFile(scratch.PathOf(name), text);
        object.SetFilePath(path.c_str());
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int r = object.Read();
        err = testing::internal::GetCapturedStderr();
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    int Tell(Object& o, const std::string& script) {
        Tcl_Obj* list = Tcl_NewStringObj(script.c_str(), -1);
        Tcl_IncrRefCount(list);
        int n = 0;
        Tcl_Obj** words = nullptr;
        Tcl_ListObjGetElements(interp, list, &n, &words);
        const int r = o.Tell(n, words, interp);
        Tcl_DecrRefCount(list);
        return r;
    }

    Tcl_Interp* interp = nullptr;
    Scene3D* scene = nullptr;
    ScratchDir scratch;
    std::string err, out;
};

std::string TriangleHeader(const std::string& line) {
    return "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 0\nXYZ\n" + line + "\nLOCAL_ORIGIN 0 0 0\n";
}

// ---- the shared keywords ----

TEST_F(GeoDataTest, HeaderKeywordsAndTheirRefusals) {
    struct Case {
        const char* line;
        bool loads;
        const char* message;  // on the error stream (or standard output), "" for none
        std::function<void(const DataTriangles&)> expect;
    };
    const Case cases[] = {
        {"COLOR CONSTANT RGB 1 0 0", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x24);
             EXPECT_FLOAT_EQ(d.ConstantColour()[0], 1.0f);
             EXPECT_FLOAT_EQ(d.ConstantColour()[1], 0.0f);
         }},
        {"COLOR CONSTANT RGB_COLUMNS 1 0 0", true, "",
         [](const DataTriangles& d) { EXPECT_FLOAT_EQ(d.ConstantColour()[0], 1.0f); }},
        {"COLOR CONSTANT CODE G", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x44);
             EXPECT_FLOAT_EQ(d.ConstantColour()[0], 0.2f);
             EXPECT_FLOAT_EQ(d.ConstantColour()[1], 0.8f);
         }},
        {"COLOR ATTRIBUTE 4 AS_HEIGHT", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x1111);
             EXPECT_EQ(d.ColumnOfSlot(6), 3);
         }},
        {"COLOR RGB_COLUMNS 4 5 6", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x21);
             EXPECT_EQ(d.ColumnOfSlot(5), 5);
         }},
        {"COLOR CODE 7", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.ColourMode(), 0x41); }},
        {"COLOR TEXTURE", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.ColourMode(), 0x80); }},
        {"COLOR TEXTURE_COLUMNS 4 5", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x81);
             EXPECT_EQ(d.ColumnOfSlot(13), 4);
         }},
        {"COLOR PER_RECORD CODE", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.ColourMode(), 0x42); }},
        {"COLOR PER_RECORD ATTRIBUTE", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.ColourMode(), 0x112); }},
        {"COLOR RGB 1 0 0", false,
         "Invalid COLOR argument: RGB.  Must be ATTRIBUTE, RGB_COLUMNS, CODE, TEXTURE, or PER_RECORD.\n", nullptr},
        {"COLOR PER_RECORD TEXTURE", false,
         "Invalid COLOR PER_RECORD argument: TEXTURE.  Must be ATTRIBUTE, RGB_COLUMNS, or CODE.\n", nullptr},
        {"COLOR CONSTANT ATTRIBUTE", false, "Invalid COLOR CONSTANT argument: ATTRIBUTE.  Must be RGB or CODE.\n",
         nullptr},
        {"COLOR FROB", false, "Invalid keyword FROB", nullptr},
        {"SIZE COLUMNS XQ 4 5", false, "Invalid SIZE dimension: Q.  Must be X, Y, or Z.\n", nullptr},
        {"SIZE NONE", false, "Invalid SIZE argument: NONE.  Must be CONSTANT, COLUMN, or PER_RECORD.\n", nullptr},
        {"TEXT CONSTANT", false, "Invalid TEXT argument: CONSTANT.  Must be NONE, COLUMN, or PER_RECORD.\n", nullptr},
        {"REVERSED_XY", false, "REVERSED_XY keyword is not supported because of the alternate syntax available.\n",
         nullptr},
        {"NTH", false, "Invalid keywordNTH", nullptr},
        {"SIZE COLUMN 5 2.5", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.SizeMode(), 1);
             EXPECT_EQ(d.ColumnOfSlot(7), 4);
             EXPECT_FLOAT_EQ(d.SizeFactor(), 2.5f);
         }},
        {"SIZE COLUMNS CXKZ 4 5 2 6", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.SizeMode(), 9);
             EXPECT_EQ(d.ColumnOfSlot(7), 3);
             EXPECT_EQ(d.ColumnOfSlot(8), 4);
             EXPECT_EQ(d.ColumnOfSlot(10), 5);
             EXPECT_FLOAT_EQ(d.SizeFactor(), 2.0f);
         }},
        {"SIZE CONSTANT 3", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.SizeMode(), 4);
             EXPECT_FLOAT_EQ(d.SizeFactor(), 3.0f);
         }},
        {"SIZE PER_RECORD", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.SizeMode(), 2); }},
        {"TEXT PER_RECORD", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.TextMode(), 2); }},
        {"TEXT NONE", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.TextMode(), 0); }},
        {"XYZ_COLUMNS 2 1 3", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColumnOfSlot(0), 1);
             EXPECT_EQ(d.ColumnOfSlot(1), 0);
         }},
        {"DEGRADATION NTH", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.Degradation(), 28); }},
        {"DEGRADATION FOO", false, "Invalid keyword FOO", nullptr},
        // Numbers that index: columns count from 1 and stay within a line.
        {"XYZ_COLUMNS 0 1 2", false, "Invalid column number 0 on XYZ_COLUMNS line.", nullptr},
        {"SIZE COLUMN -3", false, "Invalid column number -3 on SIZE COLUMN line.", nullptr},
        {"COLOR ATTRIBUTE 21", false, "Invalid column number 21 on COLOR ATTRIBUTE line.", nullptr},
        {"COLOR CODE", false, "Invalid column number (missing) on COLOR CODE line.", nullptr},
        {"N_RECORDS -5", false, "Invalid N_RECORDS -5.", nullptr},
        {"N_RECORDS 99999999999", false, "Invalid N_RECORDS 99999999999.", nullptr},
        {"N_COLUMNS 3\nCOLOR ATTRIBUTE 4", false, "Column 4 is past the 3 columns of N_COLUMNS.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DataTriangles d;
        EXPECT_EQ(Load(d, "k.gdt", TriangleHeader(c.line)), c.loads ? 0 : 1);
        if (*c.message) {
            EXPECT_NE((err + out).find(c.message), std::string::npos) << err << out;
        } else {
            EXPECT_EQ(err, "");
        }
        if (c.expect && c.loads) c.expect(d);
    }
}

TEST(ColourCode, LettersAndTheRest) {
    const struct {
        char letter;
        int index;
    } cases[] = {{'R', 0}, {'G', 1}, {'B', 2}, {'Y', 3}, {'M', 4}, {'A', 6}, {'C', 7},
                 {'D', 8}, {'E', 9}, {'K', 10}, {'W', 11}, {'r', 5}, {'x', 5}, {'\0', 5}};
    for (const auto& c : cases) EXPECT_EQ(ColourCode(c.letter), c.index) << c.letter;
    EXPECT_FLOAT_EQ(ColourCodeTable[5][2], 1.0f);
}

TEST_F(GeoDataTest, GlyphWordsAndPointOnlyWords) {
    const struct {
        const char* line;
        bool loads;
        int glyph;
        const char* message;
    } cases[] = {
        {"GLYPH CYLINDER", true, 2, ""},
        {"GLYPH USP", true, 8, ""},
        {"GLYPH POINT", true, DataPoints::KwPoint, ""},
        {"GLYPH COLUMN 4", true, DataPoints::GlyphPerRecord, ""},
        {"GLYPH XYZ", true, DataPoints::KwPoint,
         "Invalid glyph identifier XYZ.  Expecting POINT, CON, CUB, CYL, DIA, INV, or SPH.\nDefaulting to POINT\n"},
        {"GLYPH COLUMN 0", false, 0, "Invalid column number 0 on GLYPH COLUMN line."},
        {"SIMPLIFY_GLYPH ON", false, 0, "Invalid keyword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DataPoints d;
        const int r = Load(d, "g.gdp",
                           std::string("BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE R\n") + c.line +
                               "\nLOCAL_ORIGIN 0 0 0\n1 2 3 CUB\n");
        EXPECT_EQ(r, c.loads ? 0 : 1);
        EXPECT_NE((err + out).find(c.message), std::string::npos) << err;
        if (c.loads) {
            EXPECT_EQ(d.GlyphSetting(), c.glyph);
        }
    }
    DataPoints none;
    EXPECT_EQ(Load(none, "n.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR TEXTURE\nLOCAL_ORIGIN 0 0 0\n1 2 3\n"), 1);
    EXPECT_NE(err.find("Invalid COLOR parameter"), std::string::npos);
}

TEST_F(GeoDataTest, PointsReadTheirColumns) {
    DataPoints d;
    ASSERT_EQ(Load(d, "p.gdp",
                   "BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nXYZ_COLUMNS 2 1 3\nCOLOR CODE 4\nSIZE COLUMN 5 2.5\n"
                   "TEXT COLUMN 6\nGLYPH COLUMN 7\nLOCAL_ORIGIN 0 0 0\n"
                   "10 20 -5 G 2 alpha SPH\n11 21 -6 r 4 \"two words\" POINT\n12 22 -7 W 1 gamma CUBE\n"),
              0)
        << err;
    ASSERT_EQ(d.RecordCount(), 3);
    EXPECT_FLOAT_EQ(d.Position(0)[0], 20.0f);
    EXPECT_FLOAT_EQ(d.Position(0)[1], 10.0f);
    EXPECT_FLOAT_EQ(d.Colour(0)[1], 0.8f);  // G
    EXPECT_FLOAT_EQ(d.Colour(1)[2], 1.0f);  // lower case: index 5
    EXPECT_FLOAT_EQ(d.RecordSize(1), 4.0f);
    EXPECT_EQ(*d.RecordText(1), "two words");
    EXPECT_EQ(d.RecordGlyph(0), 5);
    EXPECT_EQ(d.RecordGlyph(1), -1);  // POINT names no shared glyph
    EXPECT_EQ(d.RecordGlyph(2), -1);
    EXPECT_EQ(d.Stride(0.5f), 1);
}

// ---- record blocks ----

TEST_F(GeoDataTest, PerRecordBlocks) {
    DataLines d;
    ASSERT_EQ(Load(d, "l.gdl",
                   "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nCOLOR PER_RECORD CODE\nSIZE PER_RECORD\n"
                   "TEXT PER_RECORD\nLOCAL_ORIGIN 0 0 0\n"
                   "NEW 2 R 3.5 first\n0 0 0\n1 0 0\nNEW 3 B 1.5 \"second line\"\n0 1 0\n1 1 0\n2 1 0\n"),
              0)
        << err;
    ASSERT_EQ(d.RecordCount(), 2);
    EXPECT_EQ(d.Line(0).Count(), 2);
    EXPECT_EQ(d.Line(1).Count(), 3);
    EXPECT_FLOAT_EQ(d.Line(0).colours[0], 1.0f);  // R
    EXPECT_FLOAT_EQ(d.Line(1).colours[2], 1.0f);  // B
    EXPECT_FLOAT_EQ(d.RecordSize(0), 3.5f);
    EXPECT_EQ(*d.RecordText(1), "second line");
    EXPECT_EQ(d.GetChannelCount(), 2);
    EXPECT_EQ(d.RecordCount(1), 3);
    EXPECT_EQ(d.RecordCount(2), -1);

    DataTriangles t;
    ASSERT_EQ(Load(t, "t.gdt",
                   "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 2\nXYZ\nCOLOR PER_RECORD RGB_COLUMNS\nFILL PER_RECORD\n"
                   "NORMALS PER_RECORD\nLOCAL_ORIGIN 0 0 0\n"
                   "NEW 3 1 0 0 OFF UP\n0 0 0\n1 0 0\n0 1 0\nNEW 3 0 1 0 ON DOWN\n0 0 0\n1 0 0\n0 1 0\n"),
              0)
        << err;
    EXPECT_EQ(t.Record(0).fillMode, int(GeoData::KwOff));
    EXPECT_EQ(t.Record(1).normalsMode, int(DataTriangles::KwDown));
    EXPECT_FLOAT_EQ(t.Record(1).colours[1], 1.0f);
    EXPECT_GT(t.Record(0).normals[2], 32000);  // UP
    EXPECT_LT(t.Record(1).normals[2], -32000);  // DOWN
}

TEST_F(GeoDataTest, ShortFilesKeepWhatWasRead) {
    const std::string head = "BEGIN DATA_LINES 1.0\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 1\n";
    const struct {
        const char* name;
        std::string body;
        int records;
        const char* message;
    } cases[] = {
        {"end", "N_RECORDS 4\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\nNEW 1\n0 0 0\n", 2,
         "Short file.  Truncated number of records to 2\n"},
        {"not NEW", "N_RECORDS 4\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\n5 5 5\n", 1,
         "Expected NEW, but got 5.  Truncated number of records to 1\n"},
        {"nonsense", "N_RECORDS 4\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\nNEW 0\n", 1,
         "Expected a number of points for the current record, but got a nonsense value of 0.  Truncated number of "
         "records to 1\n"},
        {"mid record", "N_RECORDS 4\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\nNEW 5\n0 0 0\n1 0 0\n", 2,
         "File ended while looking for point 3.  Line truncated.\nShort file.  Truncated number of records to 2\n"},
        // More records than N_RECORDS: the rest is not read.
        {"longer", "N_RECORDS 1\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\nNEW 1\n0 0 0\n", 1, ""},
        // A count far beyond the file sizes nothing by itself.
        {"huge count", "N_RECORDS 40000000\nLOCAL_ORIGIN 0 0 0\nNEW 40000000\n0 0 0\n1 0 0\n", 1,
         "File ended while looking for point 3.  Line truncated.\nShort file.  Truncated number of records to 1\n"},
        {"count beyond any file", "N_RECORDS 4\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\nNEW 2000000000\n0 0 0\n", 1,
         "Record 2 claims 2000000000 points, more than 50000000.  Truncated number of records to 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataLines d;
        EXPECT_EQ(Load(d, "s.gdl", head + c.body), 0);
        EXPECT_EQ(d.RecordCount(), c.records);
        EXPECT_EQ(err, c.message);
    }
    DataLines mid;
    Load(mid, "m.gdl", head + "N_RECORDS 4\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\nNEW 5\n0 0 0\n1 0 0\n");
    EXPECT_EQ(mid.Line(1).Count(), 2);

    // Points: N_RECORDS after the keyword that makes the sizes array.
    DataPoints p;
    EXPECT_EQ(Load(p, "s.gdp",
                   "BEGIN DATA_POINTS 1.0\nXYZ\nCOLOR CONSTANT CODE W\nSIZE COLUMN 4\nTEXT COLUMN 5\nN_RECORDS 5\n"
                   "LOCAL_ORIGIN 0 0 0\n0 0 0 2 a\n1 1 1 3 b\n"),
              0);
    EXPECT_EQ(p.RecordCount(), 2);
    EXPECT_EQ(err, "Short file.  Truncated number of records to 2\n");
    EXPECT_FLOAT_EQ(p.RecordSize(1), 3.0f);
    EXPECT_EQ(p.RecordText(2), nullptr);
}

TEST_F(GeoDataTest, TubeFacets) {
    const struct {
        const char* line;
        int facets;
        const char* message;
    } cases[] = {
        {"TUBE ON FACETS 2", 20, "Invalid number of FACETS (2.  Setting value to 20.\n"},
        {"TUBE ON 12", 20, ""},
        {"TUBE ON FACETS 7", 7, ""},
        {"TUBE ON FACETS 100000000", 20, "Invalid number of FACETS (100000000.  Setting value to 20.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DataLines d;
        EXPECT_EQ(Load(d, "f.gdl",
                       std::string("BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 2\n") +
                           c.line + "\nLOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0\n0 0 10\n"),
                  0);
        EXPECT_EQ(d.Facets(), c.facets);
        EXPECT_EQ(err, c.message);
        // A vertical line takes its rings from the reference (1, 0, 1).
        ASSERT_EQ(d.Line(0).ringVertices.size(), size_t(2 * c.facets * 3));
        for (float v : d.Line(0).ringVertices) EXPECT_TRUE(std::isfinite(v));
    }
    DataLines d;
    Load(d, "n.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 1\n"
                     "TUBE ON\nLOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0\n1 0 0\n");
    EXPECT_EQ(d.Stride(1.0f), 20);
    EXPECT_EQ(d.FacetStep(1.0f), 6);
    EXPECT_EQ(d.Stride(0.0f), 1);
}

// ---- triangles ----

TEST_F(GeoDataTest, StripNormalsAndDegenerateFaces) {
    // A five-vertex strip folded along x, and a strip whose faces have no area.
    DataTriangles d;
    ASSERT_EQ(Load(d, "n.gdt",
                   "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 3\nXYZ\nCOLOR CONSTANT CODE W\nLOCAL_ORIGIN 0 0 0\n"
                   "NEW 5\n0 0 0\n0 1 0\n1 0 1\n1 1 1\n2 0 0\n"
                   "NEW 4\n0 0 0\n0 0 0\n0 0 0\n5 5 5\n"
                   "NEW 2\n0 0 0\n1 1 1\n"),
              0)
        << err;
    const DataTriangles::Surface& s = d.Record(0);
    auto normal = [&](int v) { return std::vector<int>{s.normals[3 * v], s.normals[3 * v + 1], s.normals[3 * v + 2]}; };
    // Faces 0 and 1 are (1, 0, -1) / sqrt 2, face 2 is (-1, 0, -1) / sqrt 2.
    for (int v = 0; v < 5; ++v) EXPECT_LT(normal(v)[2], 0) << v;
    EXPECT_EQ(normal(0), (std::vector<int>{23169, 0, -23169}));
    EXPECT_EQ(normal(4), (std::vector<int>{-23169, 0, -23169}));
    EXPECT_EQ(normal(1), normal(0));
    // The middle vertex is the mean of all three faces.
    EXPECT_NEAR(normal(2)[0], (normal(0)[0] + normal(0)[0] + normal(4)[0]) / 3, 3);
    for (int r = 1; r < 3; ++r)
        for (int16_t c : d.Record(r).normals) EXPECT_TRUE(c == 0 || c == 32767) << r;
    EXPECT_EQ(d.Record(1).normals[2], 32767);

    // LEFT_HANDED turns every normal over.
    DataTriangles left;
    Load(left, "l.gdt",
         "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\nNORMALS LEFT_HANDED\nLOCAL_ORIGIN 0 0 0\n"
         "NEW 5\n0 0 0\n0 1 0\n1 0 1\n1 1 1\n2 0 0\n");
    for (int k = 0; k < 15; ++k) EXPECT_NEAR(left.Record(0).normals[k], -s.normals[k], 1) << k;

    // A zero normal from the columns points up.
    DataTriangles columns;
    Load(columns, "c.gdt",
         "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\nNORMALS XYZ_COLUMNS 4 5 6\n"
         "LOCAL_ORIGIN 0 0 0\nNEW 3\n0 0 0 0 0 0\n1 0 0 0 0 2\n0 1 0 3 0 0\n");
    EXPECT_EQ(columns.Record(0).normals[2], 32767);
    EXPECT_EQ(columns.Record(0).normals[5], 32767);
    EXPECT_EQ(columns.Record(0).normals[6], 32767);
    columns.SetVerticalScale(2.0f);
    EXPECT_EQ(columns.Record(0).normals[6], 32767);  // column normals stay
    columns.SetVerticalScale(1.0f);
}

TEST_F(GeoDataTest, TextCommandsBuildSetsFromNothing) {
    DataPoints p;
    EXPECT_EQ(Tell(p, "init 5"), TCL_OK);
    EXPECT_EQ(p.RecordCount(), 5);
    EXPECT_EQ(Tell(p, "init 5"), TCL_ERROR);
    EXPECT_EQ(Tell(p, "color 5 1 0 0"), TCL_ERROR);
    EXPECT_EQ(Tell(p, "color -1 1 0 0"), TCL_ERROR);
    EXPECT_EQ(Tell(p, "position 4 1 2 3"), TCL_OK);
    EXPECT_FLOAT_EQ(p.Position(4)[2], 3.0f);
    EXPECT_EQ(Tell(p, "size 2 4"), TCL_OK);
    EXPECT_EQ(Tell(p, "dropline 0"), TCL_OK);
    EXPECT_EQ(p.DropLine(), int(GeoData::KwOff));
    DataPoints q;
    EXPECT_EQ(Tell(q, "init -3"), TCL_ERROR);
    EXPECT_EQ(Tell(q, "init 99999999999"), TCL_ERROR);

    DataTriangles t;
    EXPECT_EQ(Tell(t, "init 2"), TCL_OK);
    EXPECT_EQ(Tell(t, "position 0 0 0 0 1 0 0 0 1 0 1 1 0"), TCL_OK);
    EXPECT_GT(t.Record(0).normals[2], 32000);
    EXPECT_EQ(Tell(t, "position 0 0 0 0 1 0 0 0 1 0 1 1"), TCL_ERROR);
    DataLines l;
    EXPECT_EQ(Tell(l, "init 3"), TCL_OK);
    EXPECT_EQ(Tell(l, "position 2 0 0 0 5 5 5"), TCL_OK);
    EXPECT_EQ(Tell(l, "position 3 0 0 0 5 5 5"), TCL_ERROR);
}

// ---- picking ----

class SelectionLog : public Interactor {
public:
    int HandleEvent(uint32_t code, InteractionEvent* event) override {
        if (code == EventCode::ObjectSelected() && event) records.push_back(long(event->datum2));
        return 0;
    }
    std::vector<long> records;
};

TEST_F(GeoDataTest, PickNamesTheRecordAndShowsItsText) {
    DataPoints d;
    std::string body = "BEGIN DATA_POINTS 1.0\nN_RECORDS 9\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 3\n"
                       "TEXT COLUMN 4\nLOCAL_ORIGIN 0 0 0\n";
    for (int i = 0; i < 9; ++i) body += std::to_string(i * 10) + " 0 0 site[" + std::to_string(i) + "]\n";
    ASSERT_EQ(Load(d, "pick.gdp", body), 0);
    SelectionLog log;
    UserEventMediator().Add(&log, 0);
    const uint32_t hits[] = {1, 7};
    Tcl_Eval(interp, "set ::info {}");
    EXPECT_TRUE(d.Picked(1, nullptr, hits, 0));
    const std::string info = Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY);
    EXPECT_EQ(info.rfind("site[7]\n--- Generic Info:---\nType:\tDataPoints\n", 0), 0u) << info;
    const uint32_t outside[] = {1, 4000000000u};
    EXPECT_TRUE(d.Picked(1, nullptr, outside, 0));
    UserEventMediator().Remove(&log, 0);
    EXPECT_EQ(log.records, (std::vector<long>{7, 4000000000l}));

    // The pick pass names every record, also points drawn as one block.
    GlTestContext gl(64);
    if (!gl.Ok()) GTEST_SKIP() << "no display";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 85, -45, 45, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLuint buffer[256];
    glSelectBuffer(256, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    // Only record 7 at x = 70 lies inside this pick volume.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(68, 72, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    DrawContext context;
    d.DrawForPick(context);
    const GLint count = glRenderMode(GL_RENDER);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(buffer[0], 2u);  // our name, then the object's 0 replaced by the record
    EXPECT_EQ(buffer[4], 7u);
}

// Lines and triangles take a record's text from its NEW line, points from
// a column; a source the class does not read gives no texts, and a pick
// then shows no empty text line.
TEST_F(GeoDataTest, RecordTextsComeFromWhereTheClassReadsThem) {
    const struct {
        const char* name;  // also the file's name
        std::function<Object*()> make;
        std::string file;
        const char* text;  // of record 1, null for none
        const char* message;
    } cases[] = {
        {"column.gdl", [] { return new DataLines(); },
         "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 1\nTEXT COLUMN 4\n"
         "LOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0 a\n1 0 0 b\nNEW 2\n0 1 0 c\n1 1 0 d\n",
         nullptr, "TEXT COLUMN is read only from DATA_POINTS files: the records of column.gdl have no texts.\n"},
        {"column.gdt", [] { return new DataTriangles(); },
         "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nTEXT COLUMN 4\n"
         "LOCAL_ORIGIN 0 0 0\nNEW 3\n0 0 0 a\n1 0 0 b\n0 1 0 c\nNEW 3\n0 0 0 d\n1 0 0 e\n0 1 0 f\n",
         nullptr, "TEXT COLUMN is read only from DATA_POINTS files: the records of column.gdt have no texts.\n"},
        {"record.gdp", [] { return new DataPoints(); },
         "BEGIN DATA_POINTS 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nTEXT PER_RECORD\n"
         "LOCAL_ORIGIN 0 0 0\n0 0 0 a\n1 0 0 b\n",
         nullptr,
         "TEXT PER_RECORD needs NEW lines, which DATA_POINTS files have not: the records of record.gdp have no "
         "texts.\n"},
        {"record.gdl", [] { return new DataLines(); },
         "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 1\nTEXT PER_RECORD\n"
         "LOCAL_ORIGIN 0 0 0\nNEW 2 first\n0 0 0\n1 0 0\nNEW 2 \"[set ::hacked 1]\"\n0 1 0\n1 1 0\n",
         "[set ::hacked 1]", ""},
        {"record.gdt", [] { return new DataTriangles(); },
         "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nTEXT PER_RECORD\n"
         "LOCAL_ORIGIN 0 0 0\nNEW 3 first\n0 0 0\n1 0 0\n0 1 0\nNEW 3 \"second face\"\n0 0 0\n1 0 0\n0 1 0\n",
         "second face", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Object> o(c.make());
        ASSERT_EQ(Load(*o, c.name, c.file), 0);
        EXPECT_EQ(err, c.message);
        auto& set = dynamic_cast<GeoData&>(*o);
        EXPECT_EQ(set.RecordCount(), 2);
        const std::string* text = set.RecordText(1);
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text, c.text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        Tcl_Eval(interp, "set ::info {}");
        const uint32_t hits[] = {1, 1};
        EXPECT_TRUE(set.Picked(1, nullptr, hits, 0));
        const std::string info = Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY);
        const std::string head = c.text ? std::string(c.text) + "\n--- Generic Info:---\nType:\t" : "Type:\t";
        EXPECT_EQ(info.rfind(head, 0), 0u) << info;
    }
    EXPECT_EQ(Tcl_GetVar(interp, "::hacked", TCL_GLOBAL_ONLY), nullptr);  // a text is data, never script
}

// ---- colouring by height ----

// Counts the recolourings of a data set.
template <class Set>
class Recolouring : public Set {
public:
    void TextureChanged(TextureMap* texture) override {
        ++count;
        Set::TextureChanged(texture);
    }
    int count = 0;
};

std::vector<int> Rgba(const uint8_t* c) { return {c[0], c[1], c[2], c[3]}; }

// A set coloured by height takes its colours again when it moves up or
// down, from the attribute plus its new height; a move across, a change of
// the vertical scale (heights keep their metres) or a set coloured by a
// plain attribute keep theirs.
TEST_F(GeoDataTest, HeightColoursFollowVerticalMoves) {
    Recolouring<DataPoints> points, plainPoints;
    Recolouring<DataLines> lines;
    Recolouring<DataTriangles> triangles;
    const struct {
        const char* name;
        Object* set;
        int* recolourings;
        std::string file;
        std::function<const uint8_t*()> colour;  // of the first element
        bool asHeight;
    } cases[] = {
        {"h.gdp", &points, &points.count,
         "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR ATTRIBUTE 4 AS_HEIGHT\nLOCAL_ORIGIN 0 0 0\n0 0 0 5\n",
         [&] { return points.AttributeColour(0); }, true},
        {"h.gdl", &lines, &lines.count,
         "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nCOLOR ATTRIBUTE 4 AS_HEIGHT\nSIZE CONSTANT 1\n"
         "LOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0 5\n1 0 0 5\n",
         [&] { return lines.Line(0).attributeColours.data(); }, true},
        {"h.gdt", &triangles, &triangles.count,
         "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nCOLOR ATTRIBUTE 4 AS_HEIGHT\nLOCAL_ORIGIN 0 0 0\n"
         "NEW 3\n0 0 0 5\n1 0 0 5\n0 1 0 5\n",
         [&] { return triangles.Record(0).attributeColours.data(); }, true},
        {"plain.gdp", &plainPoints, &plainPoints.count,
         "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR ATTRIBUTE 4\nLOCAL_ORIGIN 0 0 0\n0 0 0 5\n",
         [&] { return plainPoints.AttributeColour(0); }, false},
    };
    Clut clut;  // the built-in steps: 5 takes the entry of 100, 505 that of 600
    const std::vector<int> low = Rgba(clut.TexelFor(5.0f)), high = Rgba(clut.TexelFor(505.0f));
    ASSERT_NE(low, high);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Load(*c.set, c.name, c.file), 0) << err;
        c.set->SetOwnTexture(&clut);
        EXPECT_EQ(Rgba(c.colour()), low);
        PosableStateBase* state = c.set->GetPosableState();
        ASSERT_NE(state, nullptr);
        *c.recolourings = 0;
        state->SetPosition(0, 0, 500, PoseCurrentPosition);
        EXPECT_EQ(*c.recolourings, c.asHeight ? 1 : 0);
        EXPECT_EQ(Rgba(c.colour()), c.asHeight ? high : low);
        state->SetPosition(300, -200, 500, PoseCurrentPosition);
        c.set->SetVerticalScale(4.0f);
        c.set->SetVerticalScale(1.0f);
        EXPECT_EQ(*c.recolourings, c.asHeight ? 1 : 0);
        EXPECT_EQ(Rgba(c.colour()), c.asHeight ? high : low);
        state->SetPosition(300, -200, 0, PoseCurrentPosition);
        EXPECT_EQ(Rgba(c.colour()), low);
        c.set->SetOwnTexture(nullptr);
    }

    // The height is the object's own: a GeoRef at z 100 colours the
    // attribute 5 as 105.
    DataTriangles raised;
    ASSERT_EQ(Load(raised, "r.gdt",
                   "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nCOLOR ATTRIBUTE 4 AS_HEIGHT\nLOCAL_ORIGIN 0 0 100\n"
                   "NEW 3\n0 0 0 5\n1 0 0 5\n0 1 0 5\n"),
              0);
    const double origin[3] = {0, 0, 0};
    raised.SetGeoRefOrigin(origin);
    raised.SetOwnTexture(&clut);
    EXPECT_EQ(Rgba(raised.Record(0).attributeColours.data()), Rgba(clut.TexelFor(105.0f)));
    EXPECT_NE(Rgba(clut.TexelFor(105.0f)), low);
    raised.SetOwnTexture(nullptr);
}

// ---- triangles on screen ----

// Pixels of a width x height context seen from above, one unit a pixel.
class TrianglePixels {
public:
    TrianglePixels(int width, int height) : gl(width, height), width(width), height(height) {
        if (!gl.Ok()) return;
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -2000, 2000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }
    bool Ok() const { return gl.Ok(); }
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void Read() {
        glFinish();
        pixels.assign(size_t(width * height * 4), 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    std::vector<int> At(int x, int y) const {
        const uint8_t* p = &pixels[size_t((y * width + x) * 4)];
        return {p[0], p[1], p[2]};
    }
    // Lit pixels with x in [x0, x1).
    int LitIn(int x0, int x1) const {
        int lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x) lit += At(x, y)[0] > 0 ? 1 : 0;
        return lit;
    }

private:
    GlTestContext gl;
    int width, height;
    std::vector<uint8_t> pixels;
};

// Four 16-pixel squares in a row (strips of four vertices) at height z; the
// record words follow NEW 4 when given.
std::string Squares(const std::string& header, const std::vector<std::string>& recordWords, float z) {
    std::string body = header + "LOCAL_ORIGIN 0 0 0\n";
    for (int r = 0; r < 4; ++r) {
        const float x0 = 4.5f + 30.0f * float(r), x1 = x0 + 16.0f;
        const std::string zs = " " + std::to_string(z) + "\n";
        body += "NEW 4" + (recordWords.empty() ? std::string() : " " + recordWords[size_t(r)]) + "\n";
        body += std::to_string(x0) + " 4.5" + zs + std::to_string(x1) + " 4.5" + zs;
        body += std::to_string(x0) + " 20.5" + zs + std::to_string(x1) + " 20.5" + zs;
    }
    return body;
}

// Filled or outlined, by the set's fill mode and the pass, or per record.
TEST_F(GeoDataTest, FillModesByPassAndRecord) {
    TrianglePixels screen(128, 24);
    if (!screen.Ok()) GTEST_SKIP() << "no display";
    const std::string head = "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 4\nXYZ\nCOLOR CONSTANT CODE W\n";
    const struct {
        const char* fill;
        std::vector<std::string> records;
        const char* interactive;  // per record: F filled, O outlined
        const char* progressive;
    } cases[] = {
        {"ON", {}, "FFFF", "FFFF"},
        {"OFF", {}, "OOOO", "OOOO"},
        {"FRAGILE", {}, "OOOO", "FFFF"},
        {"TRANSIENT", {}, "FFFF", "OOOO"},
        {"PER_RECORD", {"ON", "OFF", "FRAGILE", "TRANSIENT"}, "FOOF", "FOFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        DataTriangles d;
        ASSERT_EQ(Load(d, "fill.gdt", Squares(head + "FILL " + c.fill + "\n", c.records, 0.0f)), 0) << err;
        DrawContext context;
        for (const bool interactive : {true, false}) {
            SCOPED_TRACE(interactive ? "interactive" : "progressive");
            screen.Clear();
            if (interactive) {
                d.DrawInteractive(1.0f, context);
            } else {
                d.RestartDraw();
                EXPECT_FALSE(d.DrawProgressive(2, context));
            }
            screen.Read();
            const char* expect = interactive ? c.interactive : c.progressive;
            for (int r = 0; r < 4; ++r) {
                // A square of 16 x 16 pixels fills 256; its outline (with the
                // strip's diagonal) lights about 80.
                const int lit = screen.LitIn(30 * r, 30 * r + 28);
                if (expect[r] == 'F') EXPECT_GT(lit, 230) << "record " << r;
                else EXPECT_TRUE(lit > 30 && lit < 140) << "record " << r << ": " << lit;
            }
            GLint modes[2] = {0, 0};
            glGetIntegerv(GL_POLYGON_MODE, modes);
            EXPECT_EQ(modes[0], GL_FILL);
            EXPECT_EQ(modes[1], GL_FILL);
        }
    }
}

// A draped set is coloured by the object's colour table at each height,
// over white, and leaves no texture switched on behind it.
TEST_F(GeoDataTest, TrianglesDrapeTheObjectsTexture) {
    TrianglePixels screen(128, 24);
    if (!screen.Ok()) GTEST_SKIP() << "no display";
    Clut clut;  // steps: 150 takes the entry of 200, 850 that of 900
    for (const char* colour : {"COLOR TEXTURE\n", "COLOR TEXTURE_COLUMNS 4 5\n"}) {
        SCOPED_TRACE(colour);
        const std::string head = std::string("BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 4\nXYZ\n") + colour;
        DataTriangles low, high;
        ASSERT_EQ(Load(low, "low.gdt", Squares(head, {}, 150.0f)), 0) << err;
        ASSERT_EQ(Load(high, "high.gdt", Squares(head, {}, 850.0f)), 0) << err;
        DrawContext context;
        screen.Clear();
        low.DrawInteractive(1.0f, context);
        screen.Read();
        EXPECT_EQ(screen.At(12, 12), (std::vector<int>{255, 255, 255}));  // no table: white
        low.SetOwnTexture(&clut);
        high.SetOwnTexture(&clut);
        screen.Clear();
        low.DrawInteractive(1.0f, context);
        screen.Read();
        const std::vector<int> at150 = screen.At(12, 12);
        screen.Clear();
        high.DrawInteractive(1.0f, context);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_1D), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), GL_FALSE);
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
        screen.Read();
        const std::vector<int> at850 = screen.At(102, 12);
        const uint8_t* entry200 = clut.TexelFor(150.0f);
        const uint8_t* entry900 = clut.TexelFor(850.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(at150[size_t(k)], entry200[k], 2) << k;
            EXPECT_NEAR(at850[size_t(k)], entry900[k], 2) << k;
        }
        // What is drawn next is not tinted.
        screen.Clear();
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(40, 4, 0);
        glVertex3f(50, 4, 0);
        glVertex3f(50, 14, 0);
        glVertex3f(40, 14, 0);
        glEnd();
        screen.Read();
        EXPECT_EQ(screen.At(45, 9), (std::vector<int>{255, 255, 255}));
        low.SetOwnTexture(nullptr);
        high.SetOwnTexture(nullptr);
    }
}

// ---- lines on screen ----

// The interactive pass draws a line's segments from arrays: at full detail
// it paints exactly what the progressive pass paints segment by segment,
// and thinned it still reaches the last point, for each way of colouring.
TEST_F(GeoDataTest, InteractiveLinesPaintWhatTheSegmentsPaint) {
    TrianglePixels screen(96, 64);
    if (!screen.Ok()) GTEST_SKIP() << "no display";
    const char* colours[] = {"COLOR RGB_COLUMNS 4 5 6\n", "COLOR CODE 7\n", "COLOR CONSTANT RGB 1 0.5 0\n",
                             "COLOR PER_RECORD CODE\n", "COLOR ATTRIBUTE 6\n"};
    for (const char* colour : colours) {
        SCOPED_TRACE(colour);
        // Two zigzags of 45 points: every 20th point and the last are kept
        // when thinned.
        std::string file = std::string("BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\n") + colour +
                           "SIZE CONSTANT 1\nLOCAL_ORIGIN 0 0 0\n";
        for (int r = 0; r < 2; ++r) {
            file += r == 0 ? "NEW 45 G\n" : "NEW 45 M\n";
            for (int j = 0; j < 45; ++j) {
                const float x = 2.5f + 2.0f * float(j), y = 4.5f + 28.0f * float(r) + float((j * 7) % 23);
                file += std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(float(j % 3) / 2) +
                        " " + std::to_string(float(j % 5) / 4) + " " + "RGBYMW"[j % 6] + "\n";
            }
        }
        DataLines d;
        ASSERT_EQ(Load(d, "z.gdl", file), 0) << err;
        Clut clut;
        d.SetOwnTexture(&clut);
        DrawContext context;
        auto paint = [&](const std::function<void()>& draw) {
            screen.Clear();
            draw();
            screen.Read();
            std::vector<std::vector<int>> pixels;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 96; ++x) pixels.push_back(screen.At(x, y));
            return pixels;
        };
        const auto full = paint([&] { d.DrawInteractive(0.001f, context); });
        const auto segments = paint([&] {
            d.RestartDraw();
            while (!d.DrawProgressive(2, context)) {
            }
        });
        EXPECT_TRUE(full == segments);
        ASSERT_EQ(d.Stride(1.0f), 20);
        // Thinned: the segments (0, 20), (20, 40), (40, 44) of each line.
        const auto thinned = paint([&] { d.DrawInteractive(1.0f, context); });
        const auto expected = paint([&] {
            glShadeModel(GL_SMOOTH);
            for (int r = 0; r < 2; ++r) {
                const DataLines::Polyline& line = d.Line(r);
                glBegin(GL_LINES);
                for (int a : {0, 20, 40}) {
                    const int b = std::min(a + 20, 44);
                    for (int p : {a, b}) {
                        const int c = (d.ColourMode() & 0x1) ? p : 0;
                        if (d.ColourMode() & 0x4) glColor3fv(d.ConstantColour());
                        else if (d.ColourMode() & 0x10) glColor4ubv(&line.attributeColours[size_t(4 * c)]);
                        else glColor3fv(&line.colours[size_t(3 * c)]);
                        glVertex3fv(&line.points[size_t(3 * p)]);
                    }
                }
                glEnd();
            }
        });
        EXPECT_TRUE(thinned == expected);
        int lit = 0;
        for (const auto& p : thinned) lit += p[0] + p[1] + p[2] > 0 ? 1 : 0;
        EXPECT_GT(lit, 100);
        GLint arrays = 0;
        glGetIntegerv(GL_VERTEX_ARRAY, &arrays);
        EXPECT_EQ(arrays, GL_FALSE);
        d.SetOwnTexture(nullptr);
    }
}

TEST(Glyphs, LevelsOfDetailAndGeometry) {
    Cone cone;
    EXPECT_FLOAT_EQ(cone.RimVertex(0)[1], 2.0f);
    EXPECT_FLOAT_EQ(cone.RimVertex(0)[2], -1.0f);
    for (int k = 0; k < 30; ++k) EXPECT_GT(cone.SideNormal(k)[2], 0) << k;
    EXPECT_NE(SharedGlyph(0), nullptr);
    EXPECT_EQ(SharedGlyph(9), nullptr);
    EXPECT_EQ(SharedGlyph(-1), nullptr);
    GlTestContext gl(32);
    if (!gl.Ok()) GTEST_SKIP() << "no display";
    // Feedback mode counts the triangles each level draws.
    auto triangles = [](const Glyph& g, float detail) {
        std::vector<GLfloat> feedback(20000);
        glFeedbackBuffer(GLsizei(feedback.size()), GL_3D, feedback.data());
        glRenderMode(GL_FEEDBACK);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3, 3, -3, 3, -3, 3);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        g.Draw(detail);
        const GLint size = glRenderMode(GL_RENDER);
        int polygons = 0;
        for (GLint i = 0; i < size;) {
            const int token = int(feedback[size_t(i)]);
            if (token == GL_POLYGON_TOKEN) {
                polygons += 1;
                i += 2 + int(feedback[size_t(i + 1)]) * 3;
            } else {
                i += 1;
            }
        }
        return polygons;
    };
    EXPECT_EQ(triangles(cone, 0.5f), 5);
    EXPECT_EQ(triangles(cone, 0.0f), 30);
    EXPECT_EQ(triangles(SphereGlyph(1.0f), 0.1f), triangles(SphereGlyph(1.0f), 0.0f));
    EXPECT_GT(triangles(SphereGlyph(1.0f), 0.0f), triangles(SphereGlyph(1.0f), 0.5f));
    EXPECT_GT(triangles(Cube(1.0f), 0.0f), 0);
}

// ---- bounds ----

TEST_F(GeoDataTest, BoundsFollowTheDataAxes) {
    // Sets far wider in x (100 ... 900) than in y (-20 ... 40), with z from
    // -7 to 3: a swapped pair of axes shows in every box.
    const struct {
        const char* name;
        std::function<Object*()> make;
        const char* text;
    } sets[] = {
        {"b.gdl", [] { return new DataLines(); },
         "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nLOCAL_ORIGIN 0 0 0\n"
         "NEW 2\n100 -20 0\n500 10 3\nNEW 2\n300 40 -7\n900 0 1\n"},
        {"b.gdt", [] { return new DataTriangles(); },
         "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\nLOCAL_ORIGIN 0 0 0\n"
         "NEW 3\n100 -20 0\n500 10 3\n300 0 1\nNEW 3\n300 40 -7\n900 0 1\n600 5 0\n"},
        {"b.gdp", [] { return new DataPoints(); },
         "BEGIN DATA_POINTS 1.0\nN_RECORDS 4\nXYZ\nCOLOR CODE 4\nLOCAL_ORIGIN 0 0 0\n"
         "100 -20 0 W\n500 10 3 W\n300 40 -7 W\n900 0 1 W\n"},
    };
    for (const auto& set : sets) {
        std::unique_ptr<Object> object(set.make());
        ASSERT_EQ(Load(*object, set.name, set.text), 0) << set.name << err;
        double b[6];
        object->GetLocalBounds(b);
        // The box is kept as y high, y low, x high, x low, z high, z low.
        const double yHigh = b[0], yLow = b[1], xHigh = b[2], xLow = b[3], zHigh = b[4], zLow = b[5];
        EXPECT_DOUBLE_EQ(xLow, 100) << set.name;
        EXPECT_DOUBLE_EQ(xHigh, 900) << set.name;
        EXPECT_DOUBLE_EQ(yLow, -20) << set.name;
        EXPECT_DOUBLE_EQ(yHigh, 40) << set.name;
        EXPECT_DOUBLE_EQ(zLow, -7) << set.name;
        EXPECT_DOUBLE_EQ(zHigh, 3) << set.name;
    }
}

TEST_F(GeoDataTest, DropLinesAreFragileUnlessTheFileSaysOtherwise) {
    const struct {
        const char* line;  // the DROP_LINE line, or none
        int dropLine;
    } cases[] = {
        {"", GeoData::KwFragile},
        {"DROP_LINE FRAGILE\n", GeoData::KwFragile},
        {"DROP_LINE ON\n", GeoData::KwOn},
        {"DROP_LINE OFF\n", GeoData::KwOff},
        {"DROP_LINE TRANSIENT\n", GeoData::KwTransient},
    };
    for (const auto& c : cases) {
        DataPoints d;
        ASSERT_EQ(Load(d, "d.gdp",
                       std::string("BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\n") + c.line +
                           "LOCAL_ORIGIN 0 0 0\n1 2 3\n"),
                  0)
            << c.line << err;
        EXPECT_EQ(d.DropLine(), c.dropLine) << c.line;
    }
    // A set built from nothing has them too.
    DataPoints built;
    EXPECT_EQ(built.DropLine(), int(GeoData::KwFragile));
}

}  // namespace
