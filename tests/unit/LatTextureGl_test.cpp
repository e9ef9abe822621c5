// Lattice tiles rendered in a context of the test's own, far smaller than
// the tile: the tile is drawn off-screen, so every texel is there.  Skipped
// without a display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "textures/Grid.h"
#include "textures/LatTexture.h"
#include "textures/OffscreenTarget.h"
#include "textures/RandomNumbers.h"
#include "GlSuite.h"

namespace {

class LatTextureGl : public GlSuite<32> {};

// A texture read from "BEGIN LATTICE 1.0" and body (transparent black
// background, one white mark style per lattice).
void LoadBody(LatTexture& t, const std::string& body) {
    const std::string path = WriteFile(TempPath("case.lat"), "BEGIN LATTICE 1.0\nIMAGE COLOR 0 0 0 0\n" + body);
    t.SetFilePath(path.c_str());
    ASSERT_EQ(t.Load(), 0);
}

// Alpha of texel (x, y).
int Alpha(const LatTexture& t, int x, int y) { return t.GetTexels()[(y * t.GetImageWidth() + x) * 4 + 3]; }

// The columns of row y whose alpha is not 0, as ranges.
std::string Columns(const LatTexture& t, int y) {
    std::string out;
    int start = -1, w = t.GetImageWidth();
    for (int x = 0; x <= w; ++x) {
        bool on = x < w && Alpha(t, x, y) != 0;
        if (on && start < 0) start = x;
        if (!on && start >= 0) {
            out += std::to_string(start) + "-" + std::to_string(x - 1) + " ";
            start = -1;
        }
    }
    return out;
}

}  // namespace

TEST_F(LatTextureGl, FramebufferObjectsAreOffered) { EXPECT_TRUE(OffscreenTarget::Supported()); }

// A tile of 512 x 512 texels in a 32 x 32 context: a dot at the centre of
// every one of the 100 cells, the window's own pixels untouched.
TEST_F(LatTextureGl, LargeTileIsRenderedWhole) {
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    LatTexture t;
    LoadBody(t, "COLOR 0 0.9 0.9 1 LATTICE STYLE DOT 2\n");
    t.Build();
    ASSERT_NE(t.GetTexels(), nullptr);
    EXPECT_EQ(t.GetTextureWidth(), 512);
    EXPECT_TRUE(t.IsBuilt());
    int marked = 0;
    for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 10; ++k) {
            // The cell centre lies at 25.6 + 51.2 k texels.
            int x = static_cast<int>(25.6 + 51.2 * k), y = static_cast<int>(25.6 + 51.2 * r);
            const uint8_t* p = t.GetTexels() + (y * 512 + x) * 4;
            if (p[0] != 0 || p[2] != 230) ++marked;
        }
    EXPECT_EQ(marked, 100);
    uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 128);  // the window was not drawn into
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A line of length 8 and thickness 1 at x = 2 reaches x = -2 and is drawn
// again 100 units to the right; at 180 degrees the same.
TEST_F(LatTextureGl, LinesAcrossAnEdgeAreDrawnAgain) {
    for (const char* angle : {"0", "180"}) {
        SCOPED_TRACE(angle);
        LatTexture t;
        LoadBody(t, std::string("LATTICE ROWS 1 COLS 1 COLOR 1 1 1 1 HJITTER CONSTANT -48\nSTYLE LINE ") + angle +
                        " 8 1\n");
        t.Render(512, 512);
        ASSERT_NE(t.GetTexels(), nullptr);
        // x from -2 to 6 units: texels 0 .. 30 and, wrapped, 501 .. 511.
        std::string row = Columns(t, 256);
        EXPECT_EQ(row.substr(0, 2), "0-") << row;
        EXPECT_NE(row.find(" 50"), std::string::npos) << row;
        EXPECT_EQ(row.substr(row.size() - 4), "511 ") << row;
        EXPECT_EQ(Columns(t, 300), "");
    }
}

// A dot near a corner appears in all four corners of the tile.
TEST_F(LatTextureGl, DotsWrapRoundCorners) {
    LatTexture t;
    LoadBody(t, "LATTICE ROWS 1 COLS 1 COLOR 1 1 1 1 HJITTER CONSTANT -49 VJITTER CONSTANT -49 STYLE DOT 6\n");
    t.Render(100, 100);
    ASSERT_NE(t.GetTexels(), nullptr);
    EXPECT_GT(Alpha(t, 1, 1), 0);
    EXPECT_GT(Alpha(t, 99, 1), 0);
    EXPECT_GT(Alpha(t, 1, 99), 0);
    EXPECT_GT(Alpha(t, 99, 99), 0);
    EXPECT_EQ(Alpha(t, 50, 50), 0);
}

// A Gabor patch centred at texel column 5 draws its 11 leftmost columns at
// 501 .. 511, and the rest from column 0.
TEST_F(LatTextureGl, GaborPatchesWrapAtTheLeftEdge) {
    LatTexture t;
    // x = 50 - 49.0234375 = 0.9765625 units: texel 5 of 512.
    LoadBody(t, "LATTICE ROWS 1 COLS 1 COLOR 1 1 1 1 HJITTER CONSTANT -49.0234375 STYLE GABOR 0 8 0.5\n");
    t.Render(512, 512);
    ASSERT_NE(t.GetTexels(), nullptr);
    const uint8_t white[4] = {255, 255, 255, 255};
    auto patch = LatTexture::MakeGaborPatch(0, 8, 0.5, white);
    int mismatches = 0;
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i) {
            int x = i < 11 ? 501 + i : i - 11, y = 256 - 16 + j;
            // Faint texels blend away to nothing; strong ones must be there.
            int a = patch[(j * 33 + i) * 4 + 3];
            if ((a == 0 && Alpha(t, x, y) > 0) || (a >= 32 && Alpha(t, x, y) == 0)) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(Columns(t, 256).find("22-"), std::string::npos);  // nothing between the two pieces
}

// Probability 1 and 0 take no random numbers; other probabilities one a cell.
TEST_F(LatTextureGl, RandomDrawsOfProbabilities) {
    auto drawsOf = [](const char* probability) {
        LatTexture t;
        LoadBody(t, std::string("LATTICE ROWS 2 COLS 3 PROBABILITY ") + probability + "\n");
        SeedRandom(77);
        std::vector<uint32_t> expected;
        for (int n = 0; n < 8; ++n) expected.push_back(RandomInt32());
        SeedRandom(77);
        t.Render(64, 64);
        uint32_t next = RandomInt32();
        for (int n = 0; n < 8; ++n)
            if (expected[n] == next) return n;
        return -1;
    };
    EXPECT_EQ(drawsOf("1"), 0);
    EXPECT_EQ(drawsOf("0"), 0);
    EXPECT_EQ(drawsOf("0.5"), 6);
}

// A filtered tile is smoothed and stays seamless; a bound tile balances the
// texture-matrix stack.
TEST_F(LatTextureGl, FilteredTileAndBindings) {
    LatTexture t;
    LoadBody(t, "WIDTH 64 HEIGHT 64 FILTER BOX 4\nLATTICE ROWS 1 COLS 1 COLOR 1 1 1 1 "
                "HJITTER CONSTANT -50 STYLE DOT 20\n");
    t.Build();
    ASSERT_NE(t.GetTexels(), nullptr);
    // The dot at x = 0 spreads symmetrically over the left and right edges.
    EXPECT_EQ(Alpha(t, 3, 32) > 0, Alpha(t, 61, 32) > 0);
    GLint before = 0, after = 0;
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &before);
    const double geoRef[3] = {0, 0, 0};
    const float position[3] = {150, 25, 0};
    t.BindWithTexGen(geoRef, position);
    t.Unbind();
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &after);
    EXPECT_EQ(before, after);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A grid built in a context uploads its exact tile, sharp when magnified.
TEST_F(LatTextureGl, GridUploadsItsTile) {
    Grid grid;
    grid.Build();
    ASSERT_NE(grid.GetTexels(), nullptr);
    std::vector<uint8_t> back(512 * 512 * 4);
    glBindTexture(GL_TEXTURE_2D, grid.GetTextureName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, std::vector<uint8_t>(grid.GetTexels(), grid.GetTexels() + back.size()));
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
}
