#include "geodata/GutmLodGl.h"

#include <GL/gl.h>

#include <algorithm>

#include "geodata/GutmGrid.h"

GutmGlStrips::GutmGlStrips(const GutmGrid& g, ColourOf colour) : grid(g), colourOf(std::move(colour)) {}

void GutmGlStrips::DrawStrip(int r, int c0, int c1, int s) {
    const int rows = grid.rows, cols = grid.cols;
    if (s < 1) s = 1;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (r < 0) r = 0;
    int r1 = std::min(r + s, rows - 1);
    if (r >= r1) return;
    c0 = std::max(c0, 0);
    c1 = std::min(c1, cols);
    const bool alt = grid.useAlternateData && !grid.data.empty() && colourOf;
    const float cs = grid.cellSize;
    const float y0 = float(r) * cs, y1 = float(r1) * cs;
    const float* h0 = grid.Row(r);
    const float* h1 = grid.Row(r1);
    bool open = false;
    uint8_t rgba[4];
    for (int c = c0; c < c1; c += s) {
        const bool a = h0[c] > 0.0f, b = h1[c] > 0.0f;
        if (!a && !b) {
            if (open) {
                glEnd();
                open = false;
            }
            continue;
        }
        if (!open) {
            glBegin(GL_TRIANGLE_STRIP);
            open = true;
        }
        const float x = float(c) * cs;
        if (a) {
            if (alt) {
                colourOf(grid.Datum(r, c), rgba);
                glColor4ubv(rgba);
            }
            glNormal3sv(grid.Normal(r, c));
            glVertex3f(x, y0, h0[c]);
            ++vertices;
        }
        if (b) {
            if (alt) {
                colourOf(grid.Datum(r1, c), rgba);
                glColor4ubv(rgba);
            }
            glNormal3sv(grid.Normal(r1, c));
            glVertex3f(x, y1, h1[c]);
            ++vertices;
        }
    }
    if (open) glEnd();
}
