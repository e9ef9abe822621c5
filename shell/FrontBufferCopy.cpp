// Copying a full redraw to the front buffer; see FrontBufferCopy.h.
#include "shell/FrontBufferCopy.h"

#include <GL/gl.h>

#include <initializer_list>

#include "core/DrawStateGuard.h"

void FrontBufferCopy::Copy(int width, int height, bool quadBuffer) {
    {
        // Pixels go across unchanged: no test, blend, texture or fog.
        DrawStateGuard saved;
        for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_FOG, GL_LIGHTING,
                           GL_TEXTURE_1D, GL_TEXTURE_2D, GL_DITHER, GL_COLOR_LOGIC_OP})
            glDisable(cap);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPixelZoom(1.0f, 1.0f);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRasterPos2f(-1.0f, -1.0f);  // the lower left corner
        const GLenum pairs[2][2] = {{GL_BACK_LEFT, GL_FRONT_LEFT}, {GL_BACK_RIGHT, GL_FRONT_RIGHT}};
        for (int i = 0; i < (quadBuffer ? 2 : 1); ++i) {
            glReadBuffer(quadBuffer ? pairs[i][0] : GL_BACK);
            glDrawBuffer(quadBuffer ? pairs[i][1] : GL_FRONT);
            glCopyPixels(0, 0, width, height, GL_COLOR);
        }
    }
    glFlush();
}
