/* Writes core/LabelFontGlyphs.inc, the labels' built-in bitmap font, from
 * the Helvetica 10 that freeglut (freeglut3-dev) carries, so that labels
 * keep GLUT's glyphs and metrics without the viewer starting GLUT.  Run by
 * hand, only to make the table again:
 *   cc scripts/dump_label_font.c -o /tmp/dump -lglut && /tmp/dump >core/LabelFontGlyphs.inc
 * It reads freeglut's own font record, whose layout freeglut 3 keeps
 * (name, count, height, glyphs, x and y origin). */
#include <stdio.h>
#include <GL/gl.h>

struct GlutFont {
    const char* name;
    int quantity;
    int height;
    const GLubyte** glyphs;
    float xorig, yorig;
};
extern struct GlutFont fgFontHelvetica10;

int main(void) {
    const struct GlutFont* f = &fgFontHelvetica10;
    if (f->quantity != 256) return 1;
    printf("// Made by scripts/dump_label_font.c from freeglut's %s.\n", f->name);
    printf("// Each glyph: its advance (and width) in pixels, then %d rows bottom up,\n", f->height);
    printf("// (width + 7) / 8 bytes a row, most significant bit leftmost.\n");
    printf("constexpr int LabelFontHeight = %d;\n", f->height);
    printf("constexpr float LabelFontOriginX = %.1ff;\n", f->xorig);
    printf("constexpr float LabelFontOriginY = %.1ff;\n", f->yorig);
    printf("constexpr unsigned char LabelFontGlyphs[] = {\n");
    unsigned offsets[256];
    unsigned at = 0;
    for (int c = 0; c < 256; ++c) {
        const GLubyte* g = f->glyphs[c];
        int n = 1 + f->height * ((g[0] + 7) / 8);
        offsets[c] = at;
        at += (unsigned)n;
        printf("    /* %3d */", c);
        for (int i = 0; i < n; ++i) printf(" %d,", g[i]);
        printf("\n");
    }
    printf("};\n");
    printf("constexpr unsigned short LabelFontOffsets[256] = {");
    for (int c = 0; c < 256; ++c) printf("%s%u,", c % 12 ? " " : "\n    ", offsets[c]);
    printf("\n};\n");
    return 0;
}
