// Labels of one frame keep apart: a label that would cover one already on
// the screen is left out, the same label drawn again (a progressive step)
// keeps its place, and labels of a vertical edge read away from the box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/LabelLayout.h"

namespace {

// A label of width w whose text starts at (x, y), 14 pixels high.
LabelBox Box(double x, double y, double w) { return {x, y, x + w, y + 14.0}; }

TEST(LabelLayout, LabelsThatWouldCoverOneAnotherAreLeftOut) {
    // The demo's corner: the floor edge's "10 km" read rightwards from its
    // point, and the vertical edge's "-1 km" read rightwards from a point
    // 30 pixels left of it on the same row ran into each other.
    const struct {
        const char* what;
        LabelBox box;
        std::string text;
        bool stands;
    } rows[] = {
        {"the first label", Box(160, 400, 34), "10 km", true},
        {"one that runs into it", Box(130, 402, 30), "-1 km", false},
        {"the same label again", Box(160, 400, 34), "10 km", true},
        {"the same text elsewhere on it", Box(165, 400, 34), "10 km", false},
        {"one read away from the box, left of its edge", Box(130 - 30 - 3, 402, 30), "-1 km", true},
        {"one just above, the gap kept", Box(160, 416, 34), "15 km", true},
        {"one closer than the gap", Box(160, 431, 34), "20 km", false},
        {"a box that is not a number", {NAN, 0, 10, 10}, "x", false},
    };
    LabelLayout layout;
    for (const auto& row : rows) EXPECT_EQ(layout.Claim(row.box, row.text), row.stands) << row.what;
    EXPECT_EQ(layout.Count(), 3u);
    layout.Clear();
    EXPECT_TRUE(layout.Claim(Box(130, 402, 30), "-1 km")) << "a new frame has room again";
}

TEST(LabelLayout, AVerticalEdgesLabelsReadAwayFromTheBox) {
    // Left of the box's middle the text ends gap pixels left of its point;
    // right of it the text starts gap pixels right of it.
    EXPECT_EQ(LabelLayout::AwayFrom(100.0, 400.0, 30.0, 3.0), -33.0);
    EXPECT_EQ(LabelLayout::AwayFrom(700.0, 400.0, 30.0, 3.0), 3.0);
    // A point on the middle itself reads rightwards.
    EXPECT_EQ(LabelLayout::AwayFrom(400.0, 400.0, 30.0, 3.0), 3.0);
}

}  // namespace
