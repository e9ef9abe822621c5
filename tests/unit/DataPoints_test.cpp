// Point sets: glyph words and the words only points take, the columns a
// point reads, and picking to a record.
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

// Loads small point files and checks which glyph and colour words are taken, which column feeds
// which property, and how a pick leads back to a record. Picking is tested from both ends: Picked
// is given a ready list of names and must tell the interactors and the Tcl variable ::info, and
// DrawForPick must put those names into OpenGL's selection buffer. Only the second half needs a
// display.
class DataPointsTest : public GeoDataFixture {};

TEST_F(DataPointsTest, GlyphWordsAndPointOnlyWords) {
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
    // The data row ends in CUB so that GLYPH COLUMN 4 has a word to read. An unknown glyph word
    // still loads and falls back to POINT, whereas column 0 or a keyword that points do not take
    // makes the load answer 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DataPoints d;
        const int r = Load(d, "g.gdp",
                           std::string("BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE R\n") + c.line +
                               "\nLOCAL_ORIGIN 0 0 0\n1 2 3 CUB\n");
        EXPECT_EQ(r, c.loads ? 0 : 1);
        EXPECT_NE((err + out).find(c.message), std::string::npos) << err;
        // After a refused load the glyph in the table is only a filler and is not compared.
        if (c.loads) {
            EXPECT_EQ(d.GlyphSetting(), c.glyph);
        }
    }
    DataPoints none;
    // Points refuse COLOR TEXTURE, which triangle sets accept.
    EXPECT_EQ(Load(none, "n.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 1\nXYZ\nCOLOR TEXTURE\nLOCAL_ORIGIN 0 0 0\n1 2 3\n"), 1);
    EXPECT_NE(err.find("Invalid COLOR parameter"), std::string::npos);
}

TEST_F(DataPointsTest, PointsReadTheirColumns) {
    DataPoints d;
    ASSERT_EQ(Load(d, "p.gdp",
                   "BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nXYZ_COLUMNS 2 1 3\nCOLOR CODE 4\nSIZE COLUMN 5 2.5\n"
                   "TEXT COLUMN 6\nGLYPH COLUMN 7\nLOCAL_ORIGIN 0 0 0\n"
                   "10 20 -5 G 2 alpha SPH\n11 21 -6 r 4 \"two words\" POINT\n12 22 -7 W 1 gamma CUBE\n"),
              0)
        << err;
    ASSERT_EQ(d.RecordCount(), 3);
    // XYZ_COLUMNS 2 1 3 takes x from the second column and y from the first, so "10 20 -5" becomes
    // (20, 10, -5).
    EXPECT_FLOAT_EQ(d.Position(0)[0], 20.0f);
    EXPECT_FLOAT_EQ(d.Position(0)[1], 10.0f);
    EXPECT_FLOAT_EQ(d.Colour(0)[1], 0.8f);  // G
    EXPECT_FLOAT_EQ(d.Colour(1)[2], 1.0f);  // lower case: index 5
    // The size is the column's own value: the 4 comes back unchanged, whatever the 2.5 in the
    // header.
    EXPECT_FLOAT_EQ(d.RecordSize(1), 4.0f);
    // A quoted text counts as one column, otherwise the glyph in column 7 would be read from the
    // wrong word.
    EXPECT_EQ(*d.RecordText(1), "two words");
    EXPECT_EQ(d.RecordGlyph(0), 5);
    EXPECT_EQ(d.RecordGlyph(1), -1);  // POINT names no shared glyph
    EXPECT_EQ(d.RecordGlyph(2), -1);
    EXPECT_EQ(d.Stride(0.5f), 1);
}

// ---- picking ----

class SelectionLog : public Interactor {
public:
    int HandleEvent(uint32_t code, InteractionEvent* event) override {
        // Other events, and a selection without event data, are passed over; datum2 carries the
        // record number.
        if (code == EventCode::ObjectSelected() && event) records.push_back(long(event->datum2));
        return 0;
    }
    std::vector<long> records;
};

TEST_F(DataPointsTest, PickNamesTheRecordAndShowsItsText) {
    DataPoints d;
    std::string body = "BEGIN DATA_POINTS 1.0\nN_RECORDS 9\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 3\n"
                       "TEXT COLUMN 4\nLOCAL_ORIGIN 0 0 0\n";
    // Square brackets mean command substitution in Tcl, so these texts show that a record's text
    // reaches ::info literally and is not evaluated on the way.
    for (int i = 0; i < 9; ++i) body += std::to_string(i * 10) + " 0 0 site[" + std::to_string(i) + "]\n";
    ASSERT_EQ(Load(d, "pick.gdp", body), 0);
    SelectionLog log;
    UserEventMediator().Add(&log, 0);
    const uint32_t hits[] = {1, 7};
    Tcl_Eval(interp, "set ::info {}");
    EXPECT_TRUE(d.Picked(1, nullptr, hits, 0));
    const std::string info = Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY);
    // Finding the text at position 0 means that the info starts with it; what follows is left
    // open.
    EXPECT_EQ(info.rfind("site[7]\n--- Generic Info:---\nType:\tDataPoints\n", 0), 0u) << info;
    // A record number far beyond the nine loaded is still answered and reported unchanged. Held in
    // a signed 32-bit integer it would turn into -294967296.
    const uint32_t outside[] = {1, 4000000000u};
    EXPECT_TRUE(d.Picked(1, nullptr, outside, 0));
    // The log is a local object, so it must leave the mediator before the test ends, which the
    // skip below may bring about early.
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
    // The buffer has to be set before selection mode is entered, and the name stack needs an entry
    // before a name can be replaced.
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
    // Going back to render mode answers the number of hits, or a negative number if the buffer was
    // too small.
    const GLint count = glRenderMode(GL_RENDER);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(buffer[0], 2u);  // our name, then the object's 0 replaced by the record
    // A hit starts with its name count and two depths, so its names begin at index 3 and the
    // second, the record, is at 4.
    EXPECT_EQ(buffer[4], 7u);
}

}  // namespace
