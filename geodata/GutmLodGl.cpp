/*
 * Walks the columns between two grid rows and gathers a node of the upper-indexed and
 * lower-indexed row in turn into position, normal and colour arrays. A hole across both rows, or
 * the end of the range, hands what was gathered to OpenGL as one strip. Normals go through two row
 * slots that outlive a call, so a strip starting where the previous one ended finds them ready.
 * The client arrays are switched on by the first non-empty draw and off by the destructor, so both
 * need the GL context current.
 */
#include "geodata/GutmLodGl.h"

#include <GL/gl.h>

#include <algorithm>

#include "geodata/GutmGrid.h"

// colours tests the member colourOf, since the parameter has been moved from; colourOf must
// therefore stay declared before colours.
GutmGlStrips::GutmGlStrips(const GutmGrid& g, ColourOf colour)
    : grid(g), colourOf(std::move(colour)), colours(g.useAlternateData && !g.data.empty() && colourOf) {}

GutmGlStrips::~GutmGlStrips() {
    if (!arraysOn) return;
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (colours) glDisableClientState(GL_COLOR_ARRAY);
}

// Draws the gathered strip, if any, and starts the next one empty.
void GutmGlStrips::Flush() {
    const GLsizei n = GLsizei(positions.size() / 3);
    if (n > 0) {
        if (!arraysOn) {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            if (colours) glEnableClientState(GL_COLOR_ARRAY);
            arraysOn = true;
        }
        // The pointers are set for each strip because growing a vector may move its storage.
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glNormalPointer(GL_SHORT, 0, normals.data());
        if (colours) glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
        vertices += n;
    }
    positions.clear();
    normals.clear();
    rgba.clear();
}

GutmGlStrips::RowNormals& GutmGlStrips::RowSlot(int row, const RowNormals* keep) {
    for (RowNormals& slot : rowNormals)
        if (slot.row == row) return slot;
    // The caller still holds a reference to keep, so that slot must survive. At step 4, rows 0 and
    // 4 fill slots 0 and 1; the next strip finds row 4 in slot 1 and puts row 8 in slot 0.
    RowNormals& slot = keep == &rowNormals[0] ? rowNormals[1] : rowNormals[0];
    const size_t cols = size_t(grid.cols);
    if (slot.normal.size() != cols) {
        slot.normal.resize(cols);
        slot.stamp.assign(cols, 0);
        slot.current = 0;
    }
    slot.row = row;
    // Raising current makes the old row's stamps stale without clearing them.
    if (++slot.current == 0) {  // the stamps wrapped: none may pass for current
        std::fill(slot.stamp.begin(), slot.stamp.end(), 0);
        slot.current = 1;
    }
    return slot;
}

const std::array<int16_t, 3>& GutmGlStrips::NormalIn(RowNormals& slot, int c) {
    if (slot.stamp[size_t(c)] != slot.current) {
        slot.normal[size_t(c)] = grid.Normal(slot.row, c);
        slot.stamp[size_t(c)] = slot.current;
    }
    return slot.normal[size_t(c)];
}

void GutmGlStrips::DrawStrip(int r, int c0, int c1, int s) {
    const int rows = grid.rows, cols = grid.cols;
    if (s < 1) s = 1;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (r < 0) r = 0;
    // With 10 rows and step 4, the strip from row 8 ends on row 9, and one from row 9 is empty.
    const int r1 = std::min(r + s, rows - 1);
    if (r >= r1) return;
    c0 = std::max(c0, 0);
    c1 = std::min(c1, cols);
    const float cs = grid.cellSize;
    const float y0 = float(r) * cs, y1 = float(r1) * cs;
    const float* h0 = grid.Row(r);
    const float* h1 = grid.Row(r1);
    RowNormals& n0 = RowSlot(r, nullptr);
    RowNormals& n1 = RowSlot(r1, &n0);
    uint8_t colour[4];
    auto emit = [&](int row, int c, float x, float y, float h) {
        positions.insert(positions.end(), {x, y, h});
        const std::array<int16_t, 3>& n = NormalIn(row == r ? n0 : n1, c);
        normals.insert(normals.end(), {n[0], n[1], n[2]});
        if (colours) {
            colourOf(grid.Datum(row, c), colour);
            rgba.insert(rgba.end(), colour, colour + 4);
        }
    };
    auto column = [&](int c) {
        const bool a = h0[c] > 0.0f, b = h1[c] > 0.0f;
        if (!a && !b) {  // a hole across both rows ends the strip
            Flush();
            return;
        }
        const float x = float(c) * cs;
        if (a) emit(r, c, x, y0, h0[c]);
        if (b) emit(r1, c, x, y1, h1[c]);
    };
    int last = -1;
    for (int c = c0; c < c1; c += s) column(last = c);
    // A strip that runs to the grid's edge ends on its last column, as its
    // rows end on the last row, whatever the step.
    if (c1 == cols && last >= 0 && last < cols - 1) column(cols - 1);
    Flush();
}
