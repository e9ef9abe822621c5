// The tabular data sets as one family: the shared header keywords and their
// refusals, short files, text commands that build sets from nothing, where
// each class takes its record texts, and colouring by height.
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
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "textures/Clut.h"
#include "GlTestContext.h"
#include "UiStubs.h"
#include "GeoDataFixture.h"

namespace {

// Feeds small text files and text commands to the point, line and triangle sets, then compares
// what their accessors, the error stream and the interpreter report. File text goes through Load,
// which writes it to the scratch folder, reads it into a set and keeps both output streams in err
// and out. The next Load overwrites those strings, so a test must check them first. Commands go
// through Tell, whose answers stay in the shared interpreter until the next command or a reset.
// Apart from the text-command test, the tests walk tables of cases and make their sets anew, so no
// records carry over between tests.
class GeoDataTest : public GeoDataFixture {};

// Puts the line under test into a file of no records, so that the result of Read depends on the
// header alone. The line follows N_RECORDS and XYZ, which lets a case replace either of them, and
// it may hold two keywords split by a newline, as the N_COLUMNS case does.
std::string TriangleHeader(const std::string& line) {
    return "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 0\nXYZ\n" + line + "\nLOCAL_ORIGIN 0 0 0\n";
}

// ---- the shared keywords ----

TEST_F(GeoDataTest, HeaderKeywordsAndTheirRefusals) {
    struct Case {
        const char* line;
        bool loads;
        const char* message;  // on the error stream (or standard output), "" for none
        // Runs only for a case that loads; refused cases pass nullptr.
        std::function<void(const DataTriangles&)> expect;
    };
    // In the colour modes expected below, the last hex digit is 1 where the values come from
    // columns, 2 for PER_RECORD and 4 for CONSTANT. RGB thus gives 0x21 from columns and 0x24 as a
    // constant, and CODE gives 0x41, 0x42 and 0x44. The size modes of COLUMN, PER_RECORD and
    // CONSTANT are 1, 2 and 4 likewise.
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
             // A code stands for a mixed colour, not a pure primary: G has 0.2 of red and 0.8 of
             // green.
             EXPECT_FLOAT_EQ(d.ConstantColour()[0], 0.2f);
             EXPECT_FLOAT_EQ(d.ConstantColour()[1], 0.8f);
         }},
        {"COLOR ATTRIBUTE 4 AS_HEIGHT", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x1111);
             // Files count columns from 1 and slots hold them from 0, so ATTRIBUTE 4 is kept as 3.
             // A slot without a column holds -1, which is why the two counts must not be mixed.
             EXPECT_EQ(d.ColumnOfSlot(6), 3);
         }},
        {"COLOR RGB_COLUMNS 4 5 6", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x21);
             // The last of the three colour columns, 6 in the file, lands in slot 5 as index 5.
             EXPECT_EQ(d.ColumnOfSlot(5), 5);
         }},
        {"COLOR CODE 7", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.ColourMode(), 0x41); }},
        {"COLOR TEXTURE", true, "", [](const DataTriangles& d) { EXPECT_EQ(d.ColourMode(), 0x80); }},
        {"COLOR TEXTURE_COLUMNS 4 5", true, "",
         [](const DataTriangles& d) {
             EXPECT_EQ(d.ColourMode(), 0x81);
             // Slot 13 takes the second texture column: 5 in the file, 4 as an index.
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
             // The first number is the column, 5 kept as 4, and the second is a factor that stays
             // as written.
             EXPECT_EQ(d.ColumnOfSlot(7), 4);
             EXPECT_FLOAT_EQ(d.SizeFactor(), 2.5f);
         }},
        {"SIZE COLUMNS CXKZ 4 5 2 6", true, "",
         [](const DataTriangles& d) {
             // The letters pair with the numbers in order: C takes 4, X takes 5, K takes 2 and Z
             // takes 6. C, X and Z name columns, kept one lower in slots 7, 8 and 10. K is the
             // factor, so its 2 is not lowered.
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
             // The header has already said XYZ, so this also shows that a later column line
             // replaces an earlier one. The swapped 2 and 1 become indices 1 and 0.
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
        // A new set for each case keeps one header's modes and columns out of the next. Read
        // answers 1 for a refused header and 0 for an accepted one.
        EXPECT_EQ(Load(d, "k.gdt", TriangleHeader(c.line)), c.loads ? 0 : 1);
        // Some refusals are printed on standard output, so both streams are searched, and a part
        // of the text is enough. A case without a message demands a silent error stream but leaves
        // standard output unchecked.
        if (*c.message) {
            EXPECT_NE((err + out).find(c.message), std::string::npos) << err << out;
        } else {
            EXPECT_EQ(err, "");
        }
        if (c.expect && c.loads) c.expect(d);
    }
}

TEST_F(GeoDataTest, ShortFilesKeepWhatWasRead) {
    // N_RECORDS is left to the bodies, since the promised count is what the cases vary.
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
    // A truncated file still loads with 0, so the only signs of it are the lower record count and
    // the message. The message is compared whole here, which also catches an extra warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataLines d;
        EXPECT_EQ(Load(d, "s.gdl", head + c.body), 0);
        EXPECT_EQ(d.RecordCount(), c.records);
        EXPECT_EQ(err, c.message);
    }
    // Loads the "mid record" file again to look inside the cut record, since the table checks only
    // counts and messages.
    DataLines mid;
    Load(mid, "m.gdl", head + "N_RECORDS 4\nLOCAL_ORIGIN 0 0 0\nNEW 1\n0 0 0\nNEW 5\n0 0 0\n1 0 0\n");
    // The NEW line promises 5 points and the file ends after 2. The record is kept with those 2,
    // while a record whose count is refused, such as 0 or 2000000000, is dropped whole.
    EXPECT_EQ(mid.Line(1).Count(), 2);

    // Points: N_RECORDS after the keyword that makes the sizes array.
    DataPoints p;
    EXPECT_EQ(Load(p, "s.gdp",
                   "BEGIN DATA_POINTS 1.0\nXYZ\nCOLOR CONSTANT CODE W\nSIZE COLUMN 4\nTEXT COLUMN 5\nN_RECORDS 5\n"
                   "LOCAL_ORIGIN 0 0 0\n0 0 0 2 a\n1 1 1 3 b\n"),
              0);
    // Five records were promised and two are there, so the count must drop to 2 even though SIZE
    // and TEXT came before N_RECORDS.
    EXPECT_EQ(p.RecordCount(), 2);
    EXPECT_EQ(err, "Short file.  Truncated number of records to 2\n");
    // Column 4 of the second data line holds 3, and without a factor on the SIZE line it is taken
    // as it is.
    EXPECT_FLOAT_EQ(p.RecordSize(1), 3.0f);
    // Record 2 lies within the promised 5 but past the 2 that were read, and asking for its text
    // answers null.
    EXPECT_EQ(p.RecordText(2), nullptr);
}

TEST_F(GeoDataTest, TextCommandsBuildSetsFromNothing) {
    DataPoints p;
    EXPECT_EQ(Tell(p, "init 5"), TCL_OK);
    EXPECT_EQ(p.RecordCount(), 5);
    // A set that has been through init refuses a second one, even for the same count.
    EXPECT_EQ(Tell(p, "init 5"), TCL_ERROR);
    // After init 5 the records are 0 to 4, so 5 and -1 are the nearest indices outside on either
    // side.
    EXPECT_EQ(Tell(p, "color 5 1 0 0"), TCL_ERROR);
    EXPECT_EQ(Tell(p, "color -1 1 0 0"), TCL_ERROR);
    EXPECT_EQ(Tell(p, "position 4 1 2 3"), TCL_OK);
    EXPECT_FLOAT_EQ(p.Position(4)[2], 3.0f);
    EXPECT_EQ(Tell(p, "size 2 4"), TCL_OK);
    EXPECT_EQ(Tell(p, "dropline 0"), TCL_OK);
    // The command takes a number, and 0 leaves the set in the same state as DROP_LINE OFF in a
    // file.
    EXPECT_EQ(p.DropLine(), int(GeoData::KwOff));
    DataPoints q;
    // Neither a negative count nor one too large for a 32-bit integer may be cut down to something
    // usable; both must fail.
    EXPECT_EQ(Tell(q, "init -3"), TCL_ERROR);
    EXPECT_EQ(Tell(q, "init 99999999999"), TCL_ERROR);

    DataTriangles t;
    EXPECT_EQ(Tell(t, "init 2"), TCL_OK);
    // The first number is the record and the other twelve are four corners of three coordinates,
    // all at z 0.
    EXPECT_EQ(Tell(t, "position 0 0 0 0 1 0 0 0 1 0 1 1 0"), TCL_OK);
    // No normals were given, so the set has worked them out from the corners. Normals are kept as
    // integers with 32767 for a length of 1, and a flat face wound anticlockwise from above points
    // almost fully along z.
    EXPECT_GT(t.Record(0).normals[2], 32000);
    // One number fewer leaves eleven coordinates, which do not divide into points, so the command
    // is refused.
    EXPECT_EQ(Tell(t, "position 0 0 0 0 1 0 0 0 1 0 1 1"), TCL_ERROR);
    DataLines l;
    EXPECT_EQ(Tell(l, "init 3"), TCL_OK);
    // Of the three records, 2 is the last that can be placed and 3 is one past the end.
    EXPECT_EQ(Tell(l, "position 2 0 0 0 5 5 5"), TCL_OK);
    EXPECT_EQ(Tell(l, "position 3 0 0 0 5 5 5"), TCL_ERROR);
}

// Lines and triangles take a record's text from its NEW line, points from
// a column; a source the class does not read gives no texts, and a pick
// then shows no empty text line.
TEST_F(GeoDataTest, RecordTextsComeFromWhereTheClassReadsThem) {
    const struct {
        const char* name;  // also the file's name
        // A factory instead of an object lets each case own a new set, which the loop holds in a
        // unique_ptr.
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
        // Casting to a reference throws if the object is no GeoData, so a wrong factory fails the
        // test instead of giving a null pointer.
        auto& set = dynamic_cast<GeoData&>(*o);
        EXPECT_EQ(set.RecordCount(), 2);
        const std::string* text = set.RecordText(1);
        if (c.text) {
            // Stops the test before the next line would follow a null pointer.
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text, c.text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        // Clears what the case before left in the variable, so the text checked below can only
        // come from this pick.
        Tcl_Eval(interp, "set ::info {}");
        const uint32_t hits[] = {1, 1};
        EXPECT_TRUE(set.Picked(1, nullptr, hits, 0));
        const std::string info = Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY);
        // With a text, the information opens with it and a heading before the type. Without one it
        // must open with the type at once, with neither a blank line nor the heading.
        const std::string head = c.text ? std::string(c.text) + "\n--- Generic Info:---\nType:\t" : "Type:\t";
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether info begins with head.
        EXPECT_EQ(info.rfind(head, 0), 0u) << info;
    }
    // One text above is a bracketed set command. Had it been substituted anywhere on its way from
    // the file to ::info, this variable would now exist.
    EXPECT_EQ(Tcl_GetVar(interp, "::hacked", TCL_GLOBAL_ONLY), nullptr);  // a text is data, never script
}

// ---- colouring by height ----

// Counts the recolourings of a data set.
template <class Set>
class Recolouring : public Set {
public:
    // Counts first and then hands on to the set, so the colours are still taken again and the test
    // can compare both the number of calls and their outcome.
    void TextureChanged(TextureMap* texture) override {
        ++count;
        Set::TextureChanged(texture);
    }
    int count = 0;
};

// Copies four bytes into a vector, which compares by value, prints in a failure message and keeps
// its content when the set is recoloured later. The pointer must not be null.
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
        // The counter is reached through its own pointer because an Object has no count member.
        int* recolourings;
        std::string file;
        // Asks the set for its colours at each call, so no pointer is held across a recolouring
        // that might move them.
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
    // Both are copies taken before any set is coloured: the attribute 5 at height 0, and the same
    // attribute raised by 500.
    const std::vector<int> low = Rgba(clut.TexelFor(5.0f)), high = Rgba(clut.TexelFor(505.0f));
    // If the two entries had the same colour, the comparisons below could not tell a recoloured
    // set from an untouched one.
    ASSERT_NE(low, high);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Load(*c.set, c.name, c.file), 0) << err;
        // Giving the set its texture makes it take its colours; at height 0 the attribute and the
        // attribute plus height are both 5.
        c.set->SetOwnTexture(&clut);
        EXPECT_EQ(Rgba(c.colour()), low);
        PosableStateBase* state = c.set->GetPosableState();
        ASSERT_NE(state, nullptr);
        *c.recolourings = 0;
        // Raises the set to 500, so a set coloured by height looks up 505 and one coloured by the
        // plain attribute still looks up 5. The counter was zeroed just before, which leaves out
        // the calls made by loading and by the texture.
        state->SetPosition(0, 0, 500, PoseCurrentPosition);
        EXPECT_EQ(*c.recolourings, c.asHeight ? 1 : 0);
        EXPECT_EQ(Rgba(c.colour()), c.asHeight ? high : low);
        // The height stays at 500 while x and y change, and the vertical scale goes to 4 and back.
        // The count must stay where the first move left it.
        state->SetPosition(300, -200, 500, PoseCurrentPosition);
        c.set->SetVerticalScale(4.0f);
        c.set->SetVerticalScale(1.0f);
        EXPECT_EQ(*c.recolourings, c.asHeight ? 1 : 0);
        EXPECT_EQ(Rgba(c.colour()), c.asHeight ? high : low);
        // Back at height 0 the sum is 5 again, which shows that heights do not add up over several
        // moves.
        state->SetPosition(300, -200, 0, PoseCurrentPosition);
        EXPECT_EQ(Rgba(c.colour()), low);
        // The colour table is declared after the sets and so is destroyed before them; it is taken
        // away here so that no set keeps it as its texture.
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
    // Measured from an origin at 0, the file's LOCAL_ORIGIN puts the set at height 100. This comes
    // before the texture, so the colours taken from it already include that height.
    raised.SetGeoRefOrigin(origin);
    raised.SetOwnTexture(&clut);
    EXPECT_EQ(Rgba(raised.Record(0).attributeColours.data()), Rgba(clut.TexelFor(105.0f)));
    // Guards the check above: if 105 shared the entry of 5, ignoring the height would pass as
    // well.
    EXPECT_NE(Rgba(clut.TexelFor(105.0f)), low);
    raised.SetOwnTexture(nullptr);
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
        // Fills all six values, in the order given below.
        object->GetLocalBounds(b);
        // The box is kept as y high, y low, x high, x low, z high, z low.
        const double yHigh = b[0], yLow = b[1], xHigh = b[2], xLow = b[3], zHigh = b[4], zLow = b[5];
        // The extremes are spread over the data: x 100 and y -20 come from the first point, z 3
        // from the second, y 40 and z -7 from the third listed extreme point, and x 900 from the
        // second record. A box built from one record alone would fail. The origin is 0, so the
        // numbers are those of the file.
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
        // The case's line goes in before LOCAL_ORIGIN, after which the data begin. The first
        // literal is made a std::string because two character pointers cannot be joined with +.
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

// What `list` answers is what the set answers to: its own words first,
// then every object's, and each own word listed is one Tell knows (told
// without its numbers it is refused as incomplete, not as unknown).
TEST_F(GeoDataTest, ListGivesTheWordsEachSetAnswersTo) {
    struct Row {
        const char* kind;
        std::function<std::unique_ptr<Object>()> make;
        const char* own;
    };
    const Row rows[] = {
        {"points", [] { return std::make_unique<DataPoints>(); }, "init position color size dropline"},
        {"lines", [] { return std::make_unique<DataLines>(); }, "init position color size"},
        {"triangles", [] { return std::make_unique<DataTriangles>(); }, "init position color size"},
    };
    // Starts with a space because it is appended straight to a set's own words.
    const std::string shared = " hide show info reload delete wireframe list";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        std::unique_ptr<Object> set = row.make();
        ASSERT_EQ(Tell(*set, "list"), TCL_OK);
        // The whole answer is compared, so the order of the words counts as well as their
        // presence.
        EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), row.own + shared);
        Tcl_Obj* words = Tcl_NewStringObj(row.own, -1);
        // A new Tcl object starts without references. Holding one keeps the list, and the elements
        // read from it, alive until the loop is done.
        Tcl_IncrRefCount(words);
        int n = 0;
        Tcl_Obj** word = nullptr;
        // Splits the string into words; the array belongs to the list object and must not be used
        // after its release.
        Tcl_ListObjGetElements(interp, words, &n, &word);
        for (int k = 0; k < n; ++k) {
            // Clears the previous answer, so the check below sees only what this word brings.
            Tcl_ResetResult(interp);
            // The return code is ignored on purpose, since a word without its numbers is expected
            // to fail; only the reason for it matters.
            Tell(*set, Tcl_GetString(word[k]));
            EXPECT_EQ(std::string(Tcl_GetStringResult(interp)).find("Unrecognized command"), std::string::npos)
                << Tcl_GetString(word[k]);
        }
        // Gives up the reference taken above, which frees the list and its words.
        Tcl_DecrRefCount(words);
    }
}

}  // namespace
