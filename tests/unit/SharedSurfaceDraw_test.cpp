// The streams' shared surface: drawn once a pass however many streams share
// the tree, and drawn coarser as the interactivity factor rises.
#include <gtest/gtest.h>

#include <cmath>

#include "GlTestContext.h"
#include "core/DrawContext.h"
#include "soundings/SharedSurfaceDraw.h"
#include "soundings/ZEB_Data.h"
#include "soundings/XYZStream.h"
#include "soundings/ZEB_QuadTree.h"

namespace {

TEST(SharedSurfaceDraw, LevelForFactor)
{
    const struct {
        float factor;
        int level;
    } cases[] = {{0.001f, 3}, {0.25f, 3}, {0.5f, 3}, {0.51f, 4}, {0.625f, 4},
                 {0.63f, 5},  {0.75f, 5}, {0.8f, 6}, {0.9f, 7},  {1.0f, 7}};
    for (const auto& c : cases) EXPECT_EQ(SharedSurfaceDraw::InteractiveLevel(3, c.factor), c.level) << c.factor;
    // Swath streams start one level finer; a factor that is not a number
    // keeps the finest level.
    EXPECT_EQ(SharedSurfaceDraw::InteractiveLevel(2, 1.0f), 6);
    EXPECT_EQ(SharedSurfaceDraw::InteractiveLevel(3, std::nanf("")), 3);
}

// A tree of 64 x 64 base cells holds 1024 nodes at level 2, 256 at 3, 64 at
// 4, 16 at 5, 4 at 6 and 1 at 7, its root's level.
TEST(SharedSurfaceDraw, LevelWithinTheNodeBudget)
{
    ZEB_QuadTree tree(1.0);
    // The far corner first, so that the root grows over the square alone.
    XYZPointAvg corner(63.0f, 63.0f, -1.0f);
    tree.Insert(&corner, 63, 63);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            XYZPointAvg record(static_cast<float>(x), static_cast<float>(y), -1.0f);
            tree.Insert(&record, x, y);
        }
    ASSERT_EQ(tree.TopLevel(), 7);
    ASSERT_EQ(tree.LevelNodes(3), 256u);
    const struct {
        float factor;
        size_t budget;
        int level;
    } cases[] = {
        {0.1f, SharedSurfaceDraw::InteractiveNodeBudget, 3},
        {0.1f, 256, 3},
        {0.1f, 255, 4},
        {0.1f, 16, 5},
        {0.1f, 3, 6},   // the level below the root, whatever its size
        {0.1f, 0, 6},
        {0.7f, 255, 5},  // the factor's level already within the budget
        {1.0f, 1000, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharedSurfaceDraw::InteractiveLevel(tree, 3, c.factor, c.budget), c.level)
            << c.factor << " " << c.budget;
    ZEB_QuadTree empty(1.0);
    EXPECT_EQ(SharedSurfaceDraw::InteractiveLevel(empty, 3, 0.1f), 0);
}

TEST(SharedSurfaceDraw, OneClaimPerWindowAndPass)
{
    SharedSurfaceDraw gate;
    DrawContext a, b;
    a.host = reinterpret_cast<TclHost*>(0x10);
    b.host = reinterpret_cast<TclHost*>(0x20);
    a.pass = b.pass = 7;
    EXPECT_TRUE(gate.Claim(a));
    EXPECT_FALSE(gate.Claim(a));
    EXPECT_TRUE(gate.Claim(b)) << "another window's pass draws its own surface";
    a.pass = 8;
    EXPECT_TRUE(gate.Claim(a));
    DrawContext unnumbered;
    EXPECT_TRUE(gate.Claim(unnumbered));
    EXPECT_TRUE(gate.Claim(unnumbered));
}

TEST(SharedSurfaceDraw, SeveralStreamsDrawTheTreeOnce)
{
    GlTestContext gl(16);
    if (!gl.Ok()) GTEST_SKIP() << "no display";
    XYZStream first, second, third;
    for (XYZStream* s : {&first, &second, &third}) s->Initialize(2.0f, "s");
    ZEB_QuadTree* tree = XYZStream::SharedTree();
    ASSERT_NE(tree, nullptr);
    // A tree deep enough to have a level 5 below its root.
    for (int i = 0; i < 64; ++i) {
        const float p[1][3] = {{static_cast<float>(i * 2), static_cast<float>((i % 8) * 16), -10.0f}};
        first.SendPoints(p, 1);
    }
    ASSERT_GE(tree->TopLevel(), 6);
    DrawContext context;
    context.host = reinterpret_cast<TclHost*>(0x10);
    const unsigned long before = tree->LevelDraws();
    for (unsigned long pass = 1; pass <= 3; ++pass) {
        context.pass = pass;
        for (XYZStream* s : {&first, &second, &third}) {
            glPushMatrix();
            s->DrawInteractive(0.1f, context);
            glPopMatrix();
        }
    }
    EXPECT_EQ(tree->LevelDraws() - before, 3u);
    EXPECT_EQ(tree->LastLevelDrawn(), 3);
    // Over budget, the same tree is drawn at a coarser level.
    context.pass = 4;
    first.DrawInteractive(0.7f, context);
    EXPECT_EQ(tree->LastLevelDrawn(), 5);
}

// The progressive passes after an interactive one draw every base row once,
// one row a pass whichever stream comes first, and every stream reports the
// refinement complete in the pass that draws the last row.
TEST(SharedSurfaceDraw, ProgressivePassesReachTheBaseLevel)
{
    GlTestContext gl(16);
    if (!gl.Ok()) GTEST_SKIP() << "no display";
    XYZStream first, second, third;
    for (XYZStream* s : {&first, &second, &third}) s->Initialize(2.0f, "s");
    ZEB_QuadTree* tree = XYZStream::SharedTree();
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < 40; ++i) {
        const float p[1][3] = {{static_cast<float>((i % 5) * 2), static_cast<float>((i / 5) * 2), -1.0f * i}};
        second.SendPoints(p, 1);
    }
    int baseRows = 0;
    for (QuadRow* row = tree->Level(1)->rows; row; row = row->next) ++baseRows;
    ASSERT_EQ(baseRows, 8);
    DrawContext context;
    context.host = reinterpret_cast<TclHost*>(0x10);
    for (int frame = 0; frame < 2; ++frame) {
        context.pass += 1;
        for (XYZStream* s : {&first, &second, &third}) {
            glPushMatrix();
            s->DrawInteractive(0.1f, context);
            glPopMatrix();
        }
        const unsigned long rowsBefore = tree->RowDraws();
        int passes = 0;
        bool done = false;
        while (!done && passes < 3 * baseRows) {
            context.pass += 1;
            ++passes;
            done = true;
            for (XYZStream* s : {&first, &second, &third}) {
                glPushMatrix();
                const bool finished = s->DrawProgressive(2, context);
                glPopMatrix();
                done = done && finished;
            }
        }
        EXPECT_TRUE(done) << "frame " << frame;
        EXPECT_EQ(passes, baseRows) << "frame " << frame;
        EXPECT_EQ(tree->RowDraws() - rowsBefore, static_cast<unsigned long>(baseRows)) << "frame " << frame;
        EXPECT_EQ(tree->DrawCursor(), nullptr);
    }
}

}  // namespace
