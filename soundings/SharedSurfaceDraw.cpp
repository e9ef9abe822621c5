// Drawing the streams' shared surface once a pass; see SharedSurfaceDraw.h.
#include "soundings/SharedSurfaceDraw.h"

#include <cmath>

#include "core/DrawContext.h"
#include "soundings/ZEB_QuadTree.h"

bool SharedSurfaceDraw::Claim(const DrawContext& context)
{
    if (context.pass == 0) return true;
    if (context.host == lastHost && context.pass == lastPass) return false;
    lastHost = context.host;
    lastPass = context.pass;
    return true;
}

int SharedSurfaceDraw::InteractiveLevel(int finest, float factor)
{
    // The governor raises the factor towards 1 while frames run long and
    // lets it sink while they are short; each level up draws a quarter of
    // the nodes of the one below.
    if (!(factor > 0.5f)) return finest;
    int coarser = static_cast<int>(std::ceil((factor - 0.5f) / 0.125f));
    if (coarser > 4) coarser = 4;
    return finest + coarser;
}

int SharedSurfaceDraw::InteractiveLevel(const ZEB_QuadTree& tree, int finest, float factor, size_t budget)
{
    int level = tree.LevelToDraw(InteractiveLevel(finest, factor));
    const int coarsest = tree.LevelToDraw(tree.TopLevel());
    while (level >= 1 && level < coarsest && tree.LevelNodes(level) > budget) ++level;
    return level;
}

bool SharedSurfaceDraw::DrawNextRow(ZEB_QuadTree& tree, const DrawContext& context)
{
    // Each stream drawing a row of its own would restart the rows after the
    // last one within the same pass, and no pass would see every stream done.
    if (Claim(context)) lastDone = tree.DrawNextRow() != 0;
    return lastDone;
}
