/* Writes core/LabelFontGlyphs.inc, the labels' built-in bitmap font, from
 * the Helvetica 10 that freeglut (freeglut3-dev) carries, so that labels
 * keep GLUT's glyphs and metrics without the viewer starting GLUT.  Run by
 * hand, only to make the table again:
 *   cc scripts/dump_label_font.c -o /tmp/dump -lglut && /tmp/dump >core/LabelFontGlyphs.inc
 * It reads freeglut's own font record, whose layout freeglut 3 keeps
 * (name, count, height, glyphs, x and y origin). */
#include <stdio.h>
#include <GL/gl.h>

/* Prints a bitmap font held inside freeglut as C++ source on standard output. A header comment and
   the metrics come first, then one byte array with the glyphs end to end, then a table of where
   each glyph starts. The first loop writes the bytes and notes the offsets that the last loop
   prints. The struct must match the library's own record field by field, because the data is read
   straight through it. */
struct GlutFont {
    const char* name;
    int quantity;
    int height;
    const GLubyte** glyphs;
    float xorig, yorig;
};
/* Only the linker ties this name to the library's object, and it does not compare types, so a
   layout mismatch would go unreported. */
extern struct GlutFont fgFontHelvetica10;

int main(void) {
    const struct GlutFont* f = &fgFontHelvetica10;
    /* The loops and the offset array assume 256 glyphs. Testing before the first print means a
       refusal leaves the output empty. */
    if (f->quantity != 256) return 1;
    printf("// Made by scripts/dump_label_font.c from freeglut's %s.\n", f->name);
    printf("// The glyph data is freeglut's, under its MIT/X11 licence:\n");
    printf("//   Copyright (C) 1999-2000 Pawel W. Olszta. All Rights Reserved.\n");
    printf("//   Permission is hereby granted, free of charge, to any person obtaining a\n");
    printf("//   copy of this software and associated documentation files (the \"Software\"),\n");
    printf("//   to deal in the Software without restriction, including without limitation\n");
    printf("//   the rights to use, copy, modify, merge, publish, distribute, sublicense,\n");
    printf("//   and/or sell copies or substantial portions of the Software.\n");
    printf("//   The above copyright notice and this permission notice shall be included in\n");
    printf("//   all copies or substantial portions of the Software.\n");
    printf("//   THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n");
    printf("//   IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n");
    printf("//   FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL\n");
    printf("//   PAWEL W. OLSZTA BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,\n");
    printf("//   WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF\n");
    printf("//   OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n");
    printf("//   SOFTWARE.\n");
    printf("//   Except as contained in this notice, the name of Pawel W. Olszta shall not\n");
    printf("//   be used in advertising or otherwise to promote the sale, use or other\n");
    printf("//   dealings in this Software without prior written authorization from Pawel\n");
    printf("//   W. Olszta.\n");
    printf("// Each glyph: its advance (and width) in pixels, then %d rows bottom up,\n", f->height);
    printf("// (width + 7) / 8 bytes a row, most significant bit leftmost.\n");
    printf("constexpr int LabelFontHeight = %d;\n", f->height);
    /* The second f is literal text: a value of 1 prints as 1.0f, a float constant. */
    printf("constexpr float LabelFontOriginX = %.1ff;\n", f->xorig);
    printf("constexpr float LabelFontOriginY = %.1ff;\n", f->yorig);
    printf("constexpr unsigned char LabelFontGlyphs[] = {\n");
    /* Offsets are held back until the glyph array is closed, since the two tables cannot be
       printed interleaved. */
    unsigned offsets[256];
    unsigned at = 0;
    for (int c = 0; c < 256; ++c) {
        const GLubyte* g = f->glyphs[c];
        /* The first byte is the width, and the rows follow, each padded to whole bytes. At a
           height of 13, a width of 9 takes 2 bytes a row, so 1 + 13 * 2 = 27 bytes. A width of 0
           leaves just the width byte. */
        int n = 1 + f->height * ((g[0] + 7) / 8);
        /* Stored before the size is added, so glyph 0 starts at 0 and each later one right after
           its predecessor. */
        offsets[c] = at;
        at += (unsigned)n;
        printf("    /* %3d */", c);
        for (int i = 0; i < n; ++i) printf(" %d,", g[i]);
        printf("\n");
    }
    printf("};\n");
    /* The offsets are emitted as unsigned short, so each must fit in 65535; a larger constant
       would be a narrowing error when the table is compiled. */
    printf("constexpr unsigned short LabelFontOffsets[256] = {");
    /* A new line starts when c is a multiple of 12, including 0, which gives twelve offsets to a
       row. */
    for (int c = 0; c < 256; ++c) printf("%s%u,", c % 12 ? " " : "\n    ", offsets[c]);
    printf("\n};\n");
    return 0;
}
