// The curtain: its reader as a table of small files, the panels of 512
// columns, the texels of RGB, RGBA and colour-table curtains (also as the
// RGBA5551 texture OpenGL holds), the drawing step, and saving refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ObjectFileReading.h"
#include "core/DrawContext.h"
#include "GlTestContext.h"
#include "geodata/Curtain.h"
#include "textures/Clut.h"

namespace {

// Builds the head of a curtain file. The text in more goes between the mode and NCOLS and must end
// with its own newline; column lines of the form x y z n data follow.
std::string Header(const std::string& mode, int ncols, const std::string& more = "") {
    return "BEGIN CURTAIN 1.0\n" + mode + "\n" + more + "NCOLS " + std::to_string(ncols) +
           "\nZ_STEP 2\nLOCAL_ORIGIN 100 200 0\n";
}

// One row of the reader table: the file text, the result the reader must give and a part of the
// message it must print.
struct ReadCase {
    const char* name;
    std::string file;
    int result;
    const char* message;  // on the error stream ("" when none)
};

}  // namespace

// Good files must load without a word, and bad ones must fail with a message naming the fault. In
// "short data" the five bytes hold just one whole RGB sample of three bytes, where the column
// promises two.
TEST(Curtain, ReaderTable) {
    const ReadCase cases[] = {
        {"xy-only empty column", Header("RGB", 1, "XY_ONLY\n") + "10 20 0\n", 0, ""},
        {"rgb two samples", Header("RGB", 1) + "1 2 3 2 FF000000FF00\n", 0, ""},
        {"lower-case hex", Header("RGBA", 1) + "1 2 3 1 ff00aa80\n", 0, ""},
        {"short data", Header("RGB", 1) + "1 2 3 2 FF000000FF\n", 1,
         "Curtain column 1 number of samples 2 does not match amount of data 1!"},
        {"zero step", "BEGIN CURTAIN 1.0\nNCOLS 1\nZ_STEP 0\nLOCAL_ORIGIN 0 0 0\n1 2 3 0\n", 1, "Z_STEP cannot be 0"},
        {"no columns", Header("CLUT", 0), 1, "Curtain contains no columns. No data loaded."},
        {"negative count", Header("CLUT", -3), 1, "NCOLS must be a whole number from 0 to"},
        {"huge count", "BEGIN CURTAIN 1.0\nNCOLS 99999999999\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n", 1,
         "NCOLS must be a whole number"},
        {"file ends early", Header("CLUT", 3) + "1 2 3 0\n2 2 3 0\n", 1, "Error reading curtain column 3!"},
        {"extra fields", Header("CLUT", 1) + "1 2 3 1 00 77\n", 1,
         "Curtain column 1 has missing/extra fields, should be <x, y, z, n, data>!"},
        {"missing data", Header("CLUT", 1) + "1 2 3 4\n", 1, "Curtain column 1 missing data!"},
        {"bad hex", Header("CLUT", 2) + "1 2 3 0\n1 3 3 2 0G11\n", 1, "Column 2 invalid hex number in data line!"},
        {"negative samples", Header("CLUT", 1) + "1 2 3 -1 00\n", 1, "Curtain column 1 has an invalid number of samples -1!"},
        {"position not a number", Header("CLUT", 1) + "1 nan 3 0\n", 1, "has a position that is not a number"},
        {"single column", Header("CLUT", 1) + "5 5 0 3 010203\n", 0, ""},
        {"columns on one spot", Header("CLUT", 3) + "5 5 0 1 01\n5 5 0 1 02\n5 5 0 1 03\n", 0, ""},
    };
    for (const ReadCase& c : cases) {
        ScratchDir dir;
        std::string file = dir.Write("c.ctn", c.file);
        Curtain curtain;
        std::string errors;
        EXPECT_EQ(ReadObjectFile(curtain, file, &errors), c.result) << c.name << ": " << errors;
        // A message is searched for as a part of the output, while an empty one demands that
        // nothing at all was printed.
        if (*c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        else
            EXPECT_EQ(errors, "") << c.name;
        // Every loaded curtain has finite panel boundaries and normals.
        for (int p = 0; p < curtain.PanelCount(); ++p)
            for (float v : curtain.Panel(p).boundaries) EXPECT_TRUE(std::isfinite(v)) << c.name;
        // Columns on one spot have no direction between them, so a normal scaled to unit length
        // without a check would divide by zero.
        for (int k = 0; k < curtain.ColumnCount(); ++k)
            for (float v : curtain.Column(k).normal) EXPECT_TRUE(std::isfinite(v)) << c.name;
        // The path reader must agree with the object reader; every result other than 0 is folded
        // to 1 for the comparison.
        EXPECT_EQ(Curtain::ReadFromPath(file.c_str()) == 0 ? 0 : 1, c.result) << c.name;
    }
}

// Checks what a loaded column keeps: an XY_ONLY line has no z, which becomes 0, and no samples.
TEST(Curtain, ColumnsHoldTheirSamples) {
    ScratchDir dir;
    Curtain xy;
    ASSERT_EQ(ReadObjectFile(xy, dir.Write("a.ctn", Header("RGB", 1, "XY_ONLY\n") + "10 20 0\n")), 0);
    EXPECT_EQ(xy.Column(0).count, 0);
    EXPECT_FLOAT_EQ(xy.Position(0)[0], 10.0f);
    EXPECT_FLOAT_EQ(xy.Position(0)[1], 20.0f);
    EXPECT_FLOAT_EQ(xy.Position(0)[2], 0.0f);

    Curtain rgb;
    ASSERT_EQ(ReadObjectFile(rgb, dir.Write("b.ctn", Header("RGB", 1, "REVERSED_XY\n") + "1 2 3 2 ff000000FF00\n")), 0);
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255};
    // Samples are stored with four bytes each, so RGB data gains an alpha of 255.
    EXPECT_EQ(rgb.Column(0).samples, expected);
    EXPECT_FLOAT_EQ(rgb.Position(0)[0], 2.0f);  // exchanged
    EXPECT_FLOAT_EQ(rgb.Position(0)[1], 1.0f);
    // Bounds are GeoRef plus the extremes: z down to 3 - 2 x 2.
    double bounds[6];
    rgb.GetLocalBounds(bounds);
    // The exchanged origin is x 200, y 100 and the column x 2, y 1. The bounds hold y before x,
    // hence 101 here and 202 at index 3, and the top before the bottom.
    EXPECT_DOUBLE_EQ(bounds[0], 101.0);  // the origin is exchanged too
    EXPECT_DOUBLE_EQ(bounds[3], 202.0);
    EXPECT_DOUBLE_EQ(bounds[4], 3.0);
    EXPECT_DOUBLE_EQ(bounds[5], -1.0);
}

// 1025 is two full panels and one column, so the last panel tests a width of 1.
TEST(Curtain, PanelsOf512Columns) {
    ScratchDir dir;
    std::string text = Header("CLUT", 1025);
    // The 0 before the single digit makes a full two-digit hex byte.
    for (int k = 0; k < 1025; ++k) text += std::to_string(k) + " 0 0 1 0" + std::to_string(k % 10) + "\n";
    Curtain curtain;
    ASSERT_EQ(ReadObjectFile(curtain, dir.Write("p.ctn", text)), 0);
    ASSERT_EQ(curtain.PanelCount(), 3);
    const int firsts[] = {0, 512, 1024}, counts[] = {512, 512, 1}, widths[] = {512, 512, 1};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(curtain.Panel(p).first, firsts[p]);
        EXPECT_EQ(curtain.Panel(p).count, counts[p]);
        EXPECT_EQ(curtain.Panel(p).width, widths[p]);
        EXPECT_EQ(curtain.Panel(p).height, 1);
    }
    // Boundaries: midpoints between columns, half an interval past the ends.
    EXPECT_FLOAT_EQ(curtain.Panel(0).boundaries[0], -0.5f);
    // Each boundary takes three floats, so index 3 is the x of the second one.
    EXPECT_FLOAT_EQ(curtain.Panel(0).boundaries[3], 0.5f);
    // Column 512 opens this panel, and its left edge lies halfway to column 511 of the panel
    // before, so neighbours meet without a gap.
    EXPECT_FLOAT_EQ(curtain.Panel(1).boundaries[0], 511.5f);
    EXPECT_FLOAT_EQ(curtain.Panel(2).boundaries[3], 1024.5f);
    // The path runs from -0.5 to 1024.5, half an interval past each end column. The mean divides
    // that by the 1024 intervals between columns.
    EXPECT_DOUBLE_EQ(curtain.GetPathLength(), 1025.0);
    EXPECT_DOUBLE_EQ(curtain.GetMeanInterval(), 1025.0 / 1024.0);
    // Along x the columns face +y.
    EXPECT_FLOAT_EQ(curtain.Column(7).normal[1], 1.0f);
}

// Texture sides are rounded up to powers of two: 300 samples need a height of 512, and 3 columns a
// width of 4.
TEST(Curtain, TextureSizesAndTexels) {
    ScratchDir dir;
    std::string data;
    for (int s = 0; s < 300; ++s) data += "05";
    Curtain tall;
    ASSERT_EQ(ReadObjectFile(tall, dir.Write("t.ctn", Header("CLUT", 2) + "0 0 0 300 " + data + "\n1 0 0 0\n")), 0);
    EXPECT_EQ(tall.Panel(0).height, 512);
    EXPECT_EQ(tall.Panel(0).width, 2);
    // Before any colour table every index is opaque black; below the column
    // and in the empty column the texels stay transparent.
    const std::vector<uint8_t>& t = tall.Panel(0).texels;
    EXPECT_EQ(std::vector<uint8_t>(t.begin(), t.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 255}));
    // Texel 1 of row 0 belongs to the empty second column, and row 300 is the first below the 300
    // samples of column 0.
    EXPECT_EQ(t[4 * 1 + 3], 0);
    EXPECT_EQ(t[4 * (300 * 2) + 3], 0);
    // A colour table recolours it: index 5 takes the table's sixth entry.
    Clut clut;
    // The texels are rewritten in place, so the reference t shows the new colours.
    tall.TextureChanged(&clut);
    const uint8_t* entry = clut.EntryColour(5);
    ASSERT_NE(entry, nullptr);
    // Row 299 holds the last sample of column 0; with a width of 2 it starts at texel 2 x 299.
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 4 * 2 * 299, t.begin() + 4 * 2 * 299 + 4),
              std::vector<uint8_t>(entry, entry + 4));

    // RGBA: texel (column j, sample s) at s x width + j.
    Curtain rgba;
    ASSERT_EQ(ReadObjectFile(rgba, dir.Write("r.ctn", Header("RGBA", 3) + "0 0 0 2 FF0000FF00FF0080\n"
                                                                           "1 0 0 1 0000FF7F\n2 0 0 0\n")),
              0);
    const std::vector<uint8_t>& r = rgba.Panel(0).texels;
    ASSERT_EQ(rgba.Panel(0).width, 4);
    ASSERT_EQ(rgba.Panel(0).height, 2);
    // The alphas 128 and 127 lie on either side of the limit that the one-bit alpha below is
    // tested with.
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 0, 255, 127, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 255, 0, 128, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(r, expected);

    // As OpenGL holds it (RGB5_A1): alpha 128 and up is opaque, below it
    // clear.
    GlTestContext gl(16);
    // All checks above need no display, so they have run even where the rest is skipped.
    if (!gl.Ok()) GTEST_SKIP() << "no display for an OpenGL context";
    DrawContext context;
    // Drawing creates the texture, so its name is read only afterwards.
    rgba.DrawInteractive(1.0f, context);
    ASSERT_NE(rgba.Panel(0).textureName, 0u);
    glBindTexture(GL_TEXTURE_2D, rgba.Panel(0).textureName);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB5_A1);
    // One 16-bit value for each texel of the 4 x 2 texture.
    std::vector<uint16_t> packed(8);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, packed.data());
    // Five bits each for red, green and blue, then one for alpha. Opaque red is 31 x 2048 + 1 =
    // 0xF801 and opaque green 31 x 64 + 1 = 0x07C1; blue with alpha 127 keeps its colour but loses
    // the last bit, 31 x 2 = 0x003E.
    const std::vector<uint16_t> expected5551 = {0xF801, 0x003E, 0, 0, 0x07C1, 0, 0, 0};
    EXPECT_EQ(packed, expected5551);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The expected steps fit 2 to the power of 8 x factor rounded up: 0.125 gives 2, while 0.126 is
// just past 1 and gives 4. The smallest step is 2.
TEST(Curtain, InteractiveStep) {
    const struct {
        float factor;
        int step;
    } cases[] = {{0.5f, 16}, {0.125f, 2}, {0.126f, 4}, {1.0f, 256}, {0.001f, 2}};
    for (const auto& c : cases) EXPECT_EQ(Curtain::InteractiveStep(c.factor), c.step) << c.factor;
    EXPECT_EQ(Curtain::HexByte("a0"), 160);
    // Failure needs a value outside 0 to 255, since every byte value is a valid result.
    EXPECT_EQ(Curtain::HexByte("0x"), -1);
}

// Saves onto the very file that was read, where opening it for writing before refusing would
// already have emptied it.
TEST(Curtain, SavingKeepsTheFile) {
    ScratchDir dir;
    const std::string text = Header("CLUT", 1) + "1 2 3 1 07\n";
    std::string file = dir.Write("keep.ctn", text);
    Curtain curtain;
    ASSERT_EQ(ReadObjectFile(curtain, file), 0);
    // Capturing has to begin before SaveAs, or the message would go to the real error stream.
    testing::internal::CaptureStderr();
    EXPECT_EQ(curtain.SaveAs(file.c_str()), 1);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("A Curtain cannot be saved"), std::string::npos) << errors;
    EXPECT_EQ(ReadFile(file), text);
}
