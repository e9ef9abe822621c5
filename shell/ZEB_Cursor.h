// ZEB_Cursor: the program's own mouse pointer for stereo displays, drawn
// while oneEyedFlag is 1 into the front buffer of the window under the
// pointer (of the dominant eye only in stereo): a 16 x 24 arrow whose
// covered pixels are saved and put back before it moves or the window
// redraws underneath it.  One for the process.
#ifndef KV_SHELL_ZEB_CURSOR_H
#define KV_SHELL_ZEB_CURSOR_H

#include <cstdint>

#include "core/DrawBaseline.h"
#include "core/Interactor.h"

class ToglWindow;

class ZEB_Cursor : public Interactor {
public:
    // stereoFlag: the address of stereoflag.
    explicit ZEB_Cursor(int* stereoFlag);

    // The one cursor (built on first use with ToglWindow::StereoFlag).
    static ZEB_Cursor& Instance();

    void SetEnableFlag(int* flag) { enableFlag = flag; }
    bool Enabled() const { return enableFlag && *enableFlag == 1; }
    // Follows motion, enter and leave events; always answers 0.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // Draws the arrow (saving what it covers) or puts the saved pixels
    // back; nothing when a window is given and it is not the pointer's.
    void Draw(ToglWindow* only);
    void Restore(ToglWindow* only);
    static int DominantEye();

private:
    // The cursor's drawing as an overlay of its window, in the window's
    // pixels, unlit and without depth test, into FrontBuffer(): made, it
    // starts a step from the window's baseline; gone, it flushes and puts
    // the state back.
    class Overlay {
    public:
        explicit Overlay(const ZEB_Cursor& cursor);
        ~Overlay();
        Overlay(const Overlay&) = delete;
        Overlay& operator=(const Overlay&) = delete;

    private:
        static const DrawBaseline* BaselineOf(ToglWindow* window);
        DrawStep step;
    };
    // Keeps the pixels the arrow will cover; inside an overlay.
    void ReadUnder();
    // The row of the saved block's bottom edge (clamped to the window).
    int SavedBottom() const;
    // The front buffer of the dominant eye where quad-buffer stereo is
    // drawn, else the one front buffer.
    unsigned FrontBuffer() const;

    int x = 0, y = 0;
    int drawnX = 0, drawnY = 0;
    int width = 0, height = 0;
    int* stereoFlag;
    ToglWindow* window = nullptr;
    uint8_t blackImage[48];
    uint8_t whiteImage[48];
    uint8_t saved[16 * 24 * 4] = {};
    int* enableFlag = nullptr;
};

#endif
