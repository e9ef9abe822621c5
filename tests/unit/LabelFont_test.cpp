// The labels' built-in font against the GLUT Helvetica 10 it replaced: the
// same pixels for every glyph, the same widths, the pixel-store state kept.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlSuite.h"
#include "core/DrawContext.h"
#include "core/LabelFont.h"

namespace {

constexpr int Side = 256;

class LabelFontGl : public GlSuite<Side> {
protected:
    static void SetUpTestSuite() {
        GlSuite<Side>::SetUpTestSuite();
        // GLUT keeps its display to the process's end: started while the
        // suite's context lives, which the leak checker is told to overlook.
        if (!gl || !gl->Ok() || glutGet(GLUT_INIT_STATE)) return;
        int argc = 1;
        char name[] = "kv_unit";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
    }

    // The window's pixels after clearing it and drawing through draw at the
    // raster position (x, y), under a pixel-store state unlike the one the
    // glyphs need (so that a font that relies on the caller's state shows).
    template <typename Draw>
    static std::vector<unsigned char> Pixels(int x, int y, Draw draw) {
        glViewport(0, 0, Side, Side);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Side, 0, Side, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
        glRasterPos2i(x, y);
        draw();
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glFinish();
        std::vector<unsigned char> pixels(size_t(Side) * Side * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Side, Side, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static long Lit(const std::vector<unsigned char>& pixels) {
        long lit = 0;
        for (unsigned char v : pixels) lit += v != 0;
        return lit;
    }
};

// Every byte's glyph, in rows of 16, drawn as GLUT drew it.
TEST_F(LabelFontGl, EveryGlyphAsGlutDrewIt) {
    for (int row = 0; row < 16; ++row) {
        std::string text;
        for (int c = row * 16; c < row * 16 + 16; ++c)
            if (c != 0) text += char(c);
        GLint alignment = 0, lsbFirst = 0;
        const auto ours = Pixels(4, 100, [&] {
            LabelFont::Draw(text.c_str());
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
        });
        const auto glut = Pixels(4, 100, [&] {
            for (char c : text) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, c);
        });
        if (row >= 2 && row < 8) {
            EXPECT_GT(Lit(glut), 0) << "row " << row;
        }
        EXPECT_TRUE(ours == glut) << "glyphs " << row * 16 << " to " << row * 16 + 15;
        EXPECT_EQ(alignment, 4) << "the caller's pixel-store state is kept";
        EXPECT_EQ(lsbFirst, GL_TRUE);
    }
}

// A label as the scene draws one, with its halo, and the raster position
// it leaves for what follows.
TEST_F(LabelFontGl, HaloedLabelAndAdvance) {
    const char* text = "-1234.5 m Wq|";
    const auto ours = Pixels(20, 40, [&] {
        DrawLabelAt(20, 40, 0, 3, -4, text, true);
        LabelFont::Draw("x");
    });
    const auto glut = Pixels(20, 40, [&] {
        glBitmap(0, 0, 0, 0, 4, -3, nullptr);
        for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
        glColor3f(0, 0, 0);
        static const int offsets[4][2] = {{0, 0}, {0, 2}, {2, 0}, {2, 2}};
        for (const auto& o : offsets) {
            glRasterPos2i(20, 40);
            glBitmap(0, 0, 0, 0, 3.0f + o[0], -4.0f + o[1], nullptr);
            for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
        }
        glColor3f(1, 1, 0);
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, 'x');
    });
    EXPECT_GT(Lit(glut), 0);
    EXPECT_TRUE(ours == glut);
}

// Widths, lines and bytes from 128 up as glutBitmapLength counted them.
TEST_F(LabelFontGl, WidthsAsGlutMeasured) {
    const char* const texts[] = {"", "0", "-1234.5", "Mmm iii", "two\nlines longer", "longer first\nx",
                                 "\xc3\xa9t\xc3\xa9", "\t~\x7f"};
    for (const char* t : texts)
        EXPECT_EQ(LabelFont::Width(t), glutBitmapLength(GLUT_BITMAP_HELVETICA_10,
                                                         reinterpret_cast<const unsigned char*>(t)))
            << t;
    EXPECT_EQ(LabelFont::Width(nullptr), 0);
    EXPECT_EQ(LabelTextWidth("-1234.5"), LabelFont::Width("-1234.5"));
}

}  // namespace
