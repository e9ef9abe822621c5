// SharedSurfaceDraw: how the streams that share one quadtree draw it.  Every
// stream of a kind draws from the same tree, so the surface is drawn by the
// first stream of each pass only, and the interactive pass draws a coarser
// level of it when the scene's interactivity factor says frames run over
// their budget.
#ifndef KV_SOUNDINGS_SHAREDSURFACEDRAW_H
#define KV_SOUNDINGS_SHAREDSURFACEDRAW_H

class DrawContext;
class TclHost;

class SharedSurfaceDraw {
public:
    // True for the first call of a pass (a window and its pass number):
    // the caller draws the shared surface.  A pass no window numbered
    // (pass 0) is always drawn.
    bool Claim(const DrawContext& context);
    // Forgets the last pass, so the next call draws.
    void Reset() { lastHost = nullptr, lastPass = 0; }

    // The level the interactive pass draws: finest for a factor of 0.5 or
    // less, one level coarser for each further eighth, at most four.
    static int InteractiveLevel(int finest, float factor);

private:
    const TclHost* lastHost = nullptr;
    unsigned long lastPass = 0;
};

#endif
