// SharedSurfaceDraw: how the streams that share one quadtree draw it.  Every
// stream of a kind draws from the same tree, so the surface is drawn by the
// first stream of each pass only, and the interactive pass draws a coarser
// level of it when the scene's interactivity factor says frames run over
// their budget.
#ifndef KV_SOUNDINGS_SHAREDSURFACEDRAW_H
#define KV_SOUNDINGS_SHAREDSURFACEDRAW_H

#include <cstddef>

class DrawContext;
class TclHost;
class ZEB_QuadTree;

class SharedSurfaceDraw {
public:
    // True for the first call of a pass (a window and its pass number):
    // the caller draws the shared surface.  A pass no window numbered
    // (pass 0) is always drawn.
    bool Claim(const DrawContext& context);
    // Forgets the last pass, so the next call draws.
    void Reset() { lastHost = nullptr, lastPass = 0, lastDone = false; }

    // The progressive step of a pass: the first stream of the pass draws the
    // tree's next base row, the others draw nothing.  Returns, to each, whether
    // the refinement is complete, so that the scene's progressive passes end
    // when the last row is drawn however many streams share the tree.
    bool DrawNextRow(ZEB_QuadTree& tree, const DrawContext& context);

    // The level the interactive pass draws: finest for a factor of 0.5 or
    // less, one level coarser for each further eighth, at most four.
    static int InteractiveLevel(int finest, float factor);
    // The same for a tree, then coarser still while the level drawn holds
    // more than budget nodes (the level below the root is drawn whatever
    // its size).  The governor lets the factor rest while frames take 20 to
    // 40 ms, so a level that alone takes 30 to 40 ms would be drawn frame
    // after frame over the budget: the node count keeps it out.
    static int InteractiveLevel(const ZEB_QuadTree& tree, int finest, float factor,
                                size_t budget = InteractiveNodeBudget);

    // About what a software renderer (Mesa's llvmpipe, 1280 x 1024) draws
    // in 20 ms, the frame time below which the governor refines: 32768
    // nodes, some 65 thousand lit triangles.
    static constexpr size_t InteractiveNodeBudget = 32768;

private:
    const TclHost* lastHost = nullptr;
    unsigned long lastPass = 0;
    bool lastDone = false;  // the answer of the last progressive step
};

#endif
