// Text drawing shared by every object and overlay; see DrawContext.h.
#include "core/DrawContext.h"

#include <GL/gl.h>

#include "core/LabelFont.h"

// Keeps a pass's model-view matrices and places text at world points. The Take methods copy GL's
// current model-view matrix, whatever the matrix mode, and the Enter methods load the copy back,
// so Take must come first or the identity is loaded. The label functions project through the
// matrices current at the call.
void DrawContext::TakeSceneMatrix() { glGetDoublev(GL_MODELVIEW_MATRIX, sceneMatrix); }

void DrawContext::TakeObjectMatrix() { glGetDoublev(GL_MODELVIEW_MATRIX, objectMatrix); }

void DrawContext::EnterScene() const {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(sceneMatrix);
}

// Replaces the top of the stack without pushing it, so a caller that needs the old matrix must
// save it.
void DrawContext::EnterObject() const {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(objectMatrix);
}

void DrawLabel(float x, float y, float z, const char* text, bool halo) { DrawLabelAt(x, y, z, 0, 0, text, halo); }

void DrawLabelAt(float x, float y, float z, float dx, float dy, const char* text, bool halo) {
    if (!text) return;
    // The point itself decides: if it is clipped, the whole label is dropped, even where its text
    // would reach into view.
    glRasterPos3d(x, y, z);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) return;
    auto drawText = [text]() { LabelFont::Draw(text); };
    // An empty bitmap draws nothing but moves the raster position in pixels, without a new clip
    // test. Haloed text sits one pixel further right and up, in the middle of its four copies.
    if (halo) glBitmap(0, 0, 0, 0, dx + 1, dy + 1, nullptr);
    else glBitmap(0, 0, 0, 0, dx, dy, nullptr);
    drawText();
    if (!halo) return;
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // Set before glRasterPos, which latches the colour the bitmaps use.
    glColor3f(0, 0, 0);
    static const int offsets[4][2] = {{0, 0}, {0, 2}, {2, 0}, {2, 2}};
    // For dx 5 and dy 3 the text is at (6, 4) and the black copies at (5, 3), (5, 5), (7, 3) and
    // (7, 5). They come after the text at the same depth, so a less-than depth test that writes
    // keeps them from covering it. Each starts again from the point because bitmap moves add up.
    for (const auto& o : offsets) {
        glRasterPos3d(x, y, z);
        glBitmap(0, 0, 0, 0, dx + static_cast<float>(o[0]), dy + static_cast<float>(o[1]), nullptr);
        drawText();
    }
    glColor4fv(colour);
}

int LabelTextWidth(const char* text) {
    return LabelFont::Width(text);
}

// Leaves out untouched when it answers false, and moves GL's raster position as a side effect.
bool LabelAnchor(double x, double y, double z, double out[2]) {
    glRasterPos3d(x, y, z);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) return false;
    GLfloat position[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    out[0] = position[0];
    out[1] = position[1];
    return true;
}
