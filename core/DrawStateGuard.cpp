// Saving and restoring an object's drawing state; see DrawStateGuard.h.
#include "core/DrawStateGuard.h"

#include <GL/gl.h>

namespace {
const GLenum modes[3] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
const GLenum depthNames[3] = {GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_TEXTURE_STACK_DEPTH};
const GLenum matrixNames[3] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX};
}  // namespace

// Records the stacks' depths and the matrices, then pushes every attribute.
DrawStateGuard::DrawStateGuard() {
    for (int i = 0; i < 3; ++i) {
        glGetIntegerv(depthNames[i], &depths[i]);
        glGetDoublev(matrixNames[i], matrices[i]);
    }
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientAttribDepth);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

// Pops whatever the drawing left pushed, puts the matrices back and pops the
// attributes (the matrix mode among them).
DrawStateGuard::~DrawStateGuard() {
    for (int i = 0; i < 3; ++i) {
        glMatrixMode(modes[i]);
        GLint depth = 0;
        glGetIntegerv(depthNames[i], &depth);
        for (; depth > depths[i]; --depth) glPopMatrix();
        glLoadMatrixd(matrices[i]);
    }
    GLint depth = 0;
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    for (; depth > clientAttribDepth; --depth) glPopClientAttrib();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    for (; depth > attribDepth; --depth) glPopAttrib();
}
