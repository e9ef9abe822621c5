// The labels' built-in bitmap font; see LabelFont.h.
#include "core/LabelFont.h"

#include <GL/gl.h>

namespace {
#include "core/LabelFontGlyphs.inc"

static_assert(sizeof(LabelFontOffsets) / sizeof(LabelFontOffsets[0]) == 256, "one glyph for every byte");

const unsigned char* Glyph(unsigned char c) { return LabelFontGlyphs + LabelFontOffsets[c]; }
}  // namespace

namespace LabelFont {

int Advance(unsigned char c) { return Glyph(c)[0]; }

void Draw(const char* text) {
    if (!text || !*text) return;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Bytes from 128 up (a UTF-8 sequence) drew nothing through GLUT while
    // its width counted them: both kept, so labels stay where they stood.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c >= 128) continue;
        const unsigned char* glyph = Glyph(*c);
        glBitmap(glyph[0], LabelFontHeight, LabelFontOriginX, LabelFontOriginY, static_cast<float>(glyph[0]), 0.0f,
                 glyph + 1);
    }
    glPopClientAttrib();
}

int Width(const char* text) {
    if (!text) return 0;
    int longest = 0, line = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '\n') {
            if (line > longest) longest = line;
            line = 0;
        } else {
            line += Advance(*c);
        }
    }
    return line > longest ? line : longest;
}

}  // namespace LabelFont
