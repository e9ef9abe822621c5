// The draw pass's guard puts back every piece of state an object may change,
// also when the object leaves matrices or attributes pushed.
#include <gtest/gtest.h>

#include "core/DrawStateGuard.h"
#include "GlSuite.h"

namespace {

// Known values are set first, changed inside a block that holds the guard, and read back from
// OpenGL once the block has closed, so the guard's destructor has run before the first check.
class DrawStateGuardGl : public GlSuite<8> {};

float FloatOf(GLenum name) {
    GLfloat v = 0.0f;
    glGetFloatv(name, &v);
    return v;
}

GLint IntOf(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// OpenGL stores matrices column by column, so entry 12 is the x translation and entry 0 the x
// scale.
double MatrixEntry(GLenum name, int i) {
    GLdouble m[16];
    glGetDoublev(name, m);
    return m[i];
}

TEST_F(DrawStateGuardGl, AnObjectsChangesEndWithIt) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Not the identity, so that a guard which merely reset the matrix would fail: entry 12 would
    // read 0 instead of 1.
    glTranslated(1.0, 2.0, 3.0);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const GLint modelDepth = IntOf(GL_MODELVIEW_STACK_DEPTH), projectionDepth = IntOf(GL_PROJECTION_STACK_DEPTH);
    {
        DrawStateGuard saved;
        glLineWidth(9.0f);
        glPointSize(7.0f);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glColorMaterial(GL_FRONT, GL_EMISSION);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glShadeModel(GL_FLAT);
        glColor3f(1.0f, 0.0f, 0.0f);
        // Left pushed and changed: a matrix and an attribute group.
        glPushMatrix();
        glTranslated(5.0, 0.0, 0.0);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glScaled(2.0, 2.0, 2.0);
        // The group holds width 9, so a single glPopAttrib after the block would bring back 9
        // rather than 1.
        glPushAttrib(GL_LINE_BIT);
    }
    EXPECT_EQ(FloatOf(GL_LINE_WIDTH), 1.0f);
    EXPECT_EQ(FloatOf(GL_POINT_SIZE), 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(IntOf(GL_TEXTURE_BINDING_2D), 0);
    // Not set before the block: this is OpenGL's initial value, as are the fill and smooth modes
    // below.
    EXPECT_EQ(IntOf(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_FILL);
    EXPECT_EQ(IntOf(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(FloatOf(GL_CURRENT_COLOR), 1.0f);
    EXPECT_EQ(IntOf(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(IntOf(GL_MODELVIEW_STACK_DEPTH), modelDepth);
    EXPECT_EQ(IntOf(GL_PROJECTION_STACK_DEPTH), projectionDepth);
    EXPECT_EQ(IntOf(GL_ATTRIB_STACK_DEPTH), 0);
    // With the pushed matrix still on top this would read 1 + 5 = 6.
    EXPECT_EQ(MatrixEntry(GL_MODELVIEW_MATRIX, 12), 1.0);
    EXPECT_EQ(MatrixEntry(GL_PROJECTION_MATRIX, 0), 1.0);
    // Popping a stack too far would show here as GL_STACK_UNDERFLOW.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Deleting a bound texture resets its binding to 0, so doing it before the binding check would
    // hide a failure.
    glDeleteTextures(1, &texture);
}

}  // namespace
