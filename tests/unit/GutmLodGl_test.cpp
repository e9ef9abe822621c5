// The lit terrain strips, read back through OpenGL's feedback mode: the
// colour of every vertex (lit by its normal) is that of the node's own
// normal, whether the row's normals were derived for this strip or kept
// from the strip before it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <set>
#include <vector>

#include "GlSuite.h"
#include "geodata/GutmGrid.h"
#include "geodata/GutmLodGl.h"

namespace {

constexpr int kSide = 64;

struct Strip { int row, c0, c1, step; };

enum class Way { OneSink, SinkEach, Reference };

// The strip as glNormal3sv and glVertex3f would draw it, each node with
// GutmGrid::Normal: the same vertices, in the same strips, as the sink's.
void DrawReference(const GutmGrid& g, const Strip& s) {
    const int r1 = std::min(s.row + s.step, g.rows - 1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    bool open = false;
    auto node = [&](int r, int c) {
        if (!(g.Height(r, c) > 0.0f)) return;
        if (!open) glBegin(GL_TRIANGLE_STRIP);
        open = true;
        const std::array<int16_t, 3> n = g.Normal(r, c);
        glNormal3sv(n.data());
        glVertex3f(float(c) * g.cellSize, float(r) * g.cellSize, g.Height(r, c));
    };
    auto column = [&](int c) {
        if (!(g.Height(s.row, c) > 0.0f) && !(g.Height(r1, c) > 0.0f)) {
            if (open) glEnd();
            open = false;
            return;
        }
        node(s.row, c);
        node(r1, c);
    };
    int last = -1;
    for (int c = s.c0; c < s.c1; c += s.step) column(last = c);
    if (s.c1 == g.cols && last >= 0 && last < g.cols - 1) column(g.cols - 1);
    if (open) glEnd();
}

// Window positions and lit colours of the strips, drawn through one sink,
// each through a sink of its own, or as the reference draws them.
std::vector<GLfloat> Drawn(const GutmGrid& grid, const std::vector<Strip>& strips, Way way) {
    std::vector<GLfloat> feedback(1 << 16);
    glViewport(0, 0, kSide, kSide);
    glFeedbackBuffer(GLsizei(feedback.size()), GL_3D_COLOR, feedback.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 80, 0, 80, -500, 500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat light[4] = {0.6f, 0.3f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_COLOR_MATERIAL);
    {
        GutmGlStrips one(grid);
        for (const Strip& s : strips) {
            if (way == Way::OneSink) {
                one.DrawStrip(s.row, s.c0, s.c1, s.step);
            } else if (way == Way::SinkEach) {
                GutmGlStrips own(grid);
                own.DrawStrip(s.row, s.c0, s.c1, s.step);
            } else {
                DrawReference(grid, s);
            }
        }
    }
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    const GLint size = glRenderMode(GL_RENDER);
    EXPECT_GT(size, 0) << "nothing drawn, or the feedback buffer overflowed";
    feedback.resize(size_t(size > 0 ? size : 0));
    return feedback;
}

// Largest difference of two feedback buffers; 1 when their sizes differ.
double Apart(const std::vector<GLfloat>& a, const std::vector<GLfloat>& b) {
    if (a.size() != b.size()) return 1.0;
    double most = 0.0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, double(std::fabs(a[i] - b[i])));
    return most;
}

class GutmGlStripsTest : public GlSuite<kSide> {};

}  // namespace

TEST_F(GutmGlStripsTest, KeptRowNormalsLightAsFreshOnes) {
    GutmGrid g;
    g.cols = 9;
    g.rows = 9;
    g.cellSize = 10.0f;
    ASSERT_EQ(0, g.AllocateArrays());
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) g.Height(r, c) = float(20 + ((c * 7 + r * 3) % 5) * 9 + r * c);
    g.Height(4, 6) = 0.0f;  // a hole ends a strip
    g.ComputeNormals(1.0f);
    // Rows in order at steps 1 and 2, a row revisited after others, and
    // strips of other columns on a kept row.
    const std::vector<Strip> strips = {
        {0, 0, 9, 1}, {1, 0, 9, 1}, {2, 0, 9, 1}, {3, 2, 7, 1}, {4, 0, 9, 2}, {6, 0, 9, 2},
        {0, 1, 8, 2}, {6, 3, 9, 1}, {2, 0, 5, 2}, {7, 0, 9, 1},
    };
    const std::vector<GLfloat> reference = Drawn(g, strips, Way::Reference);
    // Immediate mode scales a short normal as (2s + 1) / 65535, arrays as
    // s / 32767: the same normal lights within a few millionths.
    EXPECT_LT(Apart(reference, Drawn(g, strips, Way::SinkEach)), 1e-4);
    EXPECT_LT(Apart(reference, Drawn(g, strips, Way::OneSink)), 1e-4);
    const std::vector<GLfloat>& fresh = reference;
    // The lighting shows the normals: the vertices are not all one colour.
    std::set<GLfloat> reds;
    for (GLint i = 0; i + 1 < GLint(fresh.size());) {
        if (int(fresh[size_t(i)]) != GL_POLYGON_TOKEN) break;
        const int n = int(fresh[size_t(i + 1)]);
        for (int v = 0; v < n; ++v) reds.insert(fresh[size_t(i + 2 + v * 7 + 3)]);
        i += 2 + n * 7;
    }
    EXPECT_GT(reds.size(), 10u);
}
