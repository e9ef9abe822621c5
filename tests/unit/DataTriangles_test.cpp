// Triangle sets: strip normals and degenerate faces, fill modes by pass and
// record, and drapes over the object's colour table.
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
#include "core/DrawStateGuard.h"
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

class DataTrianglesTest : public GeoDataFixture {};

// ---- triangles ----

TEST_F(DataTrianglesTest, StripNormalsAndDegenerateFaces) {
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
TEST_F(DataTrianglesTest, FillModesByPassAndRecord) {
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
            {
                // As the draw pass does: the outlines end with the object.
                DrawStateGuard saved;
                if (interactive) {
                    d.DrawInteractive(1.0f, context);
                } else {
                    d.RestartDraw();
                    EXPECT_FALSE(d.DrawProgressive(2, context));
                }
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
TEST_F(DataTrianglesTest, TrianglesDrapeTheObjectsTexture) {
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

}  // namespace
