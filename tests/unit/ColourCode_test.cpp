// The colour letters of the data sets.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"
#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "core/Interactor.h"
#include "core/TclHost.h"
#include "geodata/ColourCode.h"
#include "geodata/DataLines.h"
#include "geodata/DataPoints.h"
#include "geodata/DataTriangles.h"
#include "geodata/Glyph.h"
#include "pose/PosableStateBase.h"
#include "scene/Scene3D.h"
#include "textures/Clut.h"
#include "GlTestContext.h"
#include "UiStubs.h"

namespace {

// Checks the letter lookup against a table of cases: each listed capital has its own index, and a
// letter outside that set, a lower-case one or the null character falls back to index 5.
TEST(ColourCode, LettersAndTheRest) {
    const struct {
        char letter;
        int index;
    } cases[] = {{'R', 0}, {'G', 1}, {'B', 2}, {'Y', 3}, {'M', 4}, {'A', 6}, {'C', 7},
                 {'D', 8}, {'E', 9}, {'K', 10}, {'W', 11}, {'r', 5}, {'x', 5}, {'\0', 5}};
    for (const auto& c : cases) EXPECT_EQ(ColourCode(c.letter), c.index) << c.letter;
    // Row 5 is the one that unknown letters land on, so its third component is pinned as well as
    // the index.
    EXPECT_FLOAT_EQ(ColourCodeTable[5][2], 1.0f);
}

}  // namespace
