// The point glyphs: levels of detail and geometry.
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

namespace {

// The vertex, normal and shared glyph checks need no OpenGL and come first, so they still run
// without a display; the polygon counts follow the skip.
TEST(Glyphs, LevelsOfDetailAndGeometry) {
    Cone cone;
    EXPECT_FLOAT_EQ(cone.RimVertex(0)[1], 2.0f);
    EXPECT_FLOAT_EQ(cone.RimVertex(0)[2], -1.0f);
    for (int k = 0; k < 30; ++k) EXPECT_GT(cone.SideNormal(k)[2], 0) << k;
    EXPECT_NE(SharedGlyph(0), nullptr);
    EXPECT_EQ(SharedGlyph(9), nullptr);
    EXPECT_EQ(SharedGlyph(-1), nullptr);
    GlTestContext gl(32);
    if (!gl.Ok()) GTEST_SKIP() << "no display";
    // Feedback mode counts the triangles each level draws.
    auto triangles = [](const Glyph& g, float detail) {
        // A triangle takes 11 values here, so 20000 hold about 1800. On overflow glRenderMode
        // returns a negative size, the loop below never runs and the count is 0.
        std::vector<GLfloat> feedback(20000);
        glFeedbackBuffer(GLsizei(feedback.size()), GL_3D, feedback.data());
        glRenderMode(GL_FEEDBACK);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Feedback reports what is left after clipping, so the box must enclose the whole glyph;
        // the cone's rim already reaches 2.
        glOrtho(-3, 3, -3, 3, -3, 3);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        g.Draw(detail);
        // Leaving feedback mode returns how many values were written.
        const GLint size = glRenderMode(GL_RENDER);
        int polygons = 0;
        for (GLint i = 0; i < size;) {
            const int token = int(feedback[size_t(i)]);
            if (token == GL_POLYGON_TOKEN) {
                polygons += 1;
                // Skips the token, the vertex count and three coordinates a vertex: 2 + 3 x 3 = 11
                // for a triangle.
                i += 2 + int(feedback[size_t(i + 1)]) * 3;
            } else {
                i += 1;
            }
        }
        return polygons;
    };
    // A larger argument means a coarser glyph: 30 triangles at 0, 5 at 0.5.
    EXPECT_EQ(triangles(cone, 0.5f), 5);
    EXPECT_EQ(triangles(cone, 0.0f), 30);
    EXPECT_EQ(triangles(SphereGlyph(1.0f), 0.1f), triangles(SphereGlyph(1.0f), 0.0f));
    EXPECT_GT(triangles(SphereGlyph(1.0f), 0.0f), triangles(SphereGlyph(1.0f), 0.5f));
    EXPECT_GT(triangles(Cube(1.0f), 0.0f), 0);
}

}  // namespace
