// Line sets: per-record blocks, tube facets, and the interactive pass
// painting what the segments paint.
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

// Loads small data files written out as strings, checks what the objects then hold, and compares
// pictures pixel by pixel. Each test goes through the fixture's Load, which answers 0 on success
// and leaves the reader's messages in err. The first two tests look only at loaded state: words
// given per record, facet counts, ring vertices and thinning steps. The last one draws the same
// set in several ways and needs a display, without which it is skipped.
class DataLinesTest : public GeoDataFixture {};

// ---- record blocks ----

TEST_F(DataLinesTest, PerRecordBlocks) {
    DataLines d;
    // The words after the point count follow the order in which the header declares them, here
    // colour, size, text. So "NEW 2 R 3.5 first" is two points, colour R, size 3.5 and the text
    // first; quotes keep "second line" one word.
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
    // Each line counts as a channel with its own number of points: index 1 is the second line with
    // 3, and index 2, one past the last, answers -1.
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
    // Both records have the same three vertices in the same order, so the opposite signs come from
    // UP and DOWN alone. Normals are stored as scaled integers, with a full-length component near
    // 32767.
    EXPECT_GT(t.Record(0).normals[2], 32000);  // UP
    EXPECT_LT(t.Record(1).normals[2], -32000);  // DOWN
}

TEST_F(DataLinesTest, TubeFacets) {
    // A count of 2 or of 100000000 is replaced by 20 with a message, while 7 is kept. In "TUBE ON
    // 12" the word FACETS is absent, so the 12 is not taken as a count.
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
        // There is one ring per point with three floats per facet, so 7 facets on two points make
        // 42 floats. A reference parallel to the line would give a zero cross product, and
        // normalising that would leave values that are not finite.
        for (float v : d.Line(0).ringVertices) EXPECT_TRUE(std::isfinite(v));
    }
    DataLines d;
    Load(d, "n.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE W\nSIZE CONSTANT 1\n"
                     "TUBE ON\nLOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0\n1 0 0\n");
    // A larger argument means coarser drawing: at 1 the steps are 20 points and 6 facets, at 0
    // every point is kept.
    EXPECT_EQ(d.Stride(1.0f), 20);
    EXPECT_EQ(d.FacetStep(1.0f), 6);
    EXPECT_EQ(d.Stride(0.0f), 1);
}

// ---- lines on screen ----

// The interactive pass draws a line's segments from arrays: at full detail
// it paints exactly what the progressive pass paints segment by segment,
// and thinned it still reaches the last point, for each way of colouring.
TEST_F(DataLinesTest, InteractiveLinesPaintWhatTheSegmentsPaint) {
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
                // x runs from 2.5 to 90.5 and the zigzag is 22 high, so the lines span y 4.5 to
                // 26.5 and 32.5 to 54.5. They stay inside the 96 by 64 screen and never cross each
                // other.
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
        // Copies the whole screen row by row, so that comparing two results with == covers every
        // pixel, also those that should have stayed dark.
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
            // The progressive pass works in portions and remembers where it stopped, so it is
            // restarted first and then called until it answers true.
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
                    // The last step is cut to the final index: from 40 it would reach 60, but 45
                    // points end at 44.
                    const int b = std::min(a + 20, 44);
                    for (int p : {a, b}) {
                        // Bit 0x1 of the mode means a colour for each point; otherwise the whole
                        // line uses the entry at 0. Attribute colours take four bytes an entry and
                        // the others three floats, so point 20 starts at 80 or at 60.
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
        // Two blank pictures would also be equal, so this makes sure that something was painted.
        int lit = 0;
        for (const auto& p : thinned) lit += p[0] + p[1] + p[2] > 0 ? 1 : 0;
        EXPECT_GT(lit, 100);
        // A vertex array left enabled would make later array drawing read this object's points.
        GLint arrays = 0;
        glGetIntegerv(GL_VERTEX_ARRAY, &arrays);
        EXPECT_EQ(arrays, GL_FALSE);
        // clut is declared after d and so is destroyed before it; the pointer is taken back while
        // both still exist.
        d.SetOwnTexture(nullptr);
    }
}

}  // namespace
