// The software cursor; see ZEB_Cursor.h.
#include "shell/ZEB_Cursor.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "core/TclHost.h"
#include "shell/ToglWindow.h"

namespace {
// Rows from the top, the leftmost pixel in the highest bit.
const uint16_t whiteRows[24] = {0x0000, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00,
                                0x7F00, 0x7F80, 0x7FC0, 0x7FE0, 0x7FF0, 0x7FF8, 0x7FE0, 0x7F80,
                                0x79C0, 0x61C0, 0x00E0, 0x00E0, 0x0070, 0x0070, 0x0020, 0x0000};
const uint16_t blackRows[24] = {0xC000, 0xE000, 0xB000, 0x9800, 0x8C00, 0x8600, 0x8300, 0x8180,
                                0x80C0, 0x8060, 0x8030, 0x8018, 0x800C, 0x8006, 0x8018, 0x8060,
                                0x8620, 0x9A20, 0xE110, 0x8110, 0x0088, 0x0088, 0x0058, 0x0060};

// OpenGL bitmaps run bottom row first.
void Pack(const uint16_t rows[24], uint8_t out[48]) {
    for (int r = 0; r < 24; ++r) {
        out[2 * r] = static_cast<uint8_t>(rows[23 - r] >> 8);
        out[2 * r + 1] = static_cast<uint8_t>(rows[23 - r] & 0xFF);
    }
}
}  // namespace

ZEB_Cursor::ZEB_Cursor(int* stereo) : Interactor(1), stereoFlag(stereo) {
    Pack(whiteRows, whiteImage);
    Pack(blackRows, blackImage);
}

ZEB_Cursor& ZEB_Cursor::Instance() {
    // Never deleted: it lives as long as the process, as the windows do.
    static ZEB_Cursor* cursor = new ZEB_Cursor(&ToglWindow::StereoFlag);
    return *cursor;
}

int ZEB_Cursor::DominantEye() { return TclHost::DominantEye; }

int ZEB_Cursor::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!(code & (EV_MOTION | EV_ENTER | EV_LEAVE)) || (code & EV_APPLICATION) || !event) return 0;
    x = ClampEventCoordinate(event->x);
    y = ClampEventCoordinate(event->y);
    ToglWindow* source = ToglWindow::Of(event);
    if (!source) return 0;
    window = source;
    width = source->GetWidth();
    height = source->GetHeight();
    if (!Enabled()) return 0;
    if (!(code & EV_ENTER)) Restore(nullptr);
    if (code & EV_LEAVE) return 0;
    Draw(nullptr);
    return 0;
}

unsigned ZEB_Cursor::FrontBuffer() const {
    // A mono visual has no right buffer: asking for one is a GL error.
    const bool quadBuffer = stereoFlag && *stereoFlag == 1 && window && window->QuadBufferStereo();
    if (!quadBuffer) return GL_FRONT;
    return DominantEye() != 0 ? GL_FRONT_RIGHT : GL_FRONT_LEFT;
}

int ZEB_Cursor::SavedBottom() const { return drawnY + 24 > height ? 0 : height - drawnY - 24; }

void ZEB_Cursor::Draw(ToglWindow* only) {
    if ((only && only != window) || !window) return;
    drawnX = x;
    drawnY = y;
    Overlay overlay(*this);
    ReadUnder();
    // The colour before the raster position: the position takes it.
    for (const uint8_t* image : {whiteImage, blackImage}) {
        if (image == whiteImage)
            glColor3f(1, 1, 1);
        else
            glColor3f(0, 0, 0);
        glRasterPos2i(drawnX, height - drawnY);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBitmap(16, 24, 0, 24, 0, 0, image);
    }
}

void ZEB_Cursor::ReadUnder() {
    glReadBuffer(FrontBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(drawnX, SavedBottom(), 16, 24, GL_RGBA, GL_UNSIGNED_BYTE, saved);
}

void ZEB_Cursor::Restore(ToglWindow* only) {
    if ((only && only != window) || !window) return;
    Overlay overlay(*this);
    glRasterPos2i(drawnX, SavedBottom());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(16, 24, GL_RGBA, GL_UNSIGNED_BYTE, saved);
}

// The window's baseline when it declares one (a 3-D window does); the
// buffers, the matrices and everything else go back with the step.
ZEB_Cursor::Overlay::Overlay(const ZEB_Cursor& cursor) : step(BaselineOf(cursor.window)) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, cursor.width, 0, cursor.height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDrawBuffer(cursor.FrontBuffer());
}

ZEB_Cursor::Overlay::~Overlay() { glFlush(); }

const DrawBaseline* ZEB_Cursor::Overlay::BaselineOf(ToglWindow* window) {
    return window ? window->OverlayBaseline() : nullptr;
}
