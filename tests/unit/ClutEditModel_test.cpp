// The colour-table editor's model: HSV conversion, the clicks and drags of
// its controls on a 400 x 200 editor, and the element edits (with no
// context current, so the table only fills its texels).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "textures/ClutEditLayout.h"
#include "textures/ClutEditModel.h"

namespace {
const float W = 400, H = 200;

std::vector<double> Values(const Clut& clut) {
    std::vector<double> out;
    for (ClutEntry* e = clut.FirstEntry(); e; e = e->next) out.push_back(e->value);
    return out;
}
}  // namespace

TEST(ClutEditModel, HsvConversions) {
    struct Case { int r, g, b; float hue, saturation, value; } cases[] = {
        {255, 0, 0, 0, 1, 1},     {0, 255, 0, 120, 1, 1}, {0, 0, 255, 240, 1, 1},
        {128, 128, 128, -1, 0, 128 / 255.0f}, {255, 0, 255, 300, 1, 1}, {0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        HsvColour hsv = RGBtoHSV(c.r, c.g, c.b);
        EXPECT_FLOAT_EQ(hsv.hue, c.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_FLOAT_EQ(hsv.saturation, c.saturation);
        EXPECT_FLOAT_EQ(hsv.value, c.value);
        uint8_t back[3] = {1, 2, 3};
        HSVtoRGB(hsv.hue, hsv.saturation, hsv.value, back);
        if (c.r != 128) {
            EXPECT_EQ(back[0], c.r);
            EXPECT_EQ(back[1], c.g);
            EXPECT_EQ(back[2], c.b);
        }
    }
    uint8_t rgb[3] = {9, 9, 9};
    HSVtoRGB(60, 1, 1, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 255, 0}));
    HSVtoRGB(360, 1, 1, rgb);  // 360 counts as 0
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 0, 0}));
    HSVtoRGB(-1, 0, 0.5f, rgb);  // grey
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{127, 127, 127}));
    HSVtoRGB(30, 0, 0.9f, rgb);  // saturation 0 with a hue: unchanged
    EXPECT_EQ(rgb[0], 127);
}

TEST(ClutEditModel, InitialViewAndSelection) {
    Clut clut;
    ClutEditModel m(&clut);
    EXPECT_FLOAT_EQ(m.ViewLow(), 400);
    EXPECT_FLOAT_EQ(m.ViewHigh(), 600);
    EXPECT_FLOAT_EQ(m.OverviewValue(0, H), -100);
    EXPECT_FLOAT_EQ(m.OverviewValue(H, H), 1100);
    ASSERT_NE(m.Selected(), nullptr);
    EXPECT_EQ(m.Selected()->value, 0);
    EXPECT_FLOAT_EQ(m.Hsv().hue, 180);

    // Another table: the view follows it, a fifth of its range (-4400 to
    // -100) about the selected entry, kept within the overview's margins;
    // so its zoomed strip shows its colours and the selection lies in the
    // view.
    Clut sea;
    sea.ResetToSingle();
    sea.Insert(new ClutEntry(-4400, 20, 20, 90, 255));
    sea.Insert(new ClutEntry(-2000, 70, 200, 200, 255));
    sea.Insert(new ClutEntry(-100, 250, 250, 210, 255));
    sea.Remove(sea.FindEntryAtOrAbove(0));
    m.EditClut(&sea);
    EXPECT_EQ(m.Selected()->value, -100);
    EXPECT_FLOAT_EQ(m.ViewLow(), -100 + 430 - 860);
    EXPECT_FLOAT_EQ(m.ViewHigh(), -100 + 430);
    EXPECT_GT(m.SelectedValue(), m.ViewLow());
    EXPECT_LT(m.SelectedValue(), m.ViewHigh());
    EXPECT_FLOAT_EQ(m.Hsv().hue, 60);
    // With an entry at 0 the selection is that one, at the top of a table
    // 4400 long: the view reaches into the overview's upper margin.
    sea.Insert(new ClutEntry(0, 1, 2, 3, 255));
    m.EditClut(&sea);
    EXPECT_FLOAT_EQ(m.ViewLow(), -440);
    EXPECT_FLOAT_EQ(m.ViewHigh(), 440);
}

// Clicks and drags on the controls, with their grabs.
TEST(ClutEditModel, ClicksAndDrags) {
    Clut clut;
    ClutEditModel m(&clut);
    // The zoomed strip at mid-height selects the entry at 500.
    EXPECT_EQ(m.Release(0.25f * W, 0.5f * H, W, H), ClutEditModel::REDISPLAY);
    EXPECT_EQ(m.Selected()->value, 500);
    // The red track at 0.7 H: 127; dragged above the track 255, below 0.
    m.Press();
    EXPECT_EQ(m.Release(0.42f * W, 0.7f * H, W, H), ClutEditModel::COMMIT);
    EXPECT_EQ(m.Selected()->rgba[0], 127);
    EXPECT_TRUE(m.Dragging(ClutEditModel::RED));
    EXPECT_EQ(m.Drag(0.9f * W, 0.99f * H, W, H), ClutEditModel::COMMIT);
    EXPECT_EQ(m.Selected()->rgba[0], 255);
    m.Drag(0, 0.1f * H, W, H);
    EXPECT_EQ(m.Selected()->rgba[0], 0);
    EXPECT_EQ(m.Selected()->rgba[1], 250);  // only the grabbed component moves
    // The next press releases the grab.
    m.Press();
    EXPECT_EQ(m.Drag(0.42f * W, 0.9f * H, W, H), ClutEditModel::NOTHING);
    EXPECT_EQ(m.Selected()->rgba[0], 0);
    // The left edge of the hue-saturation field is the grey of the value.
    HsvColour before = m.Hsv();
    m.Release(0.65f * W + 0.001f, 0.6f * H, W, H);
    m.Drag(0.6f * W, 0.6f * H, W, H);
    EXPECT_EQ(m.Hsv().hue, -1);
    uint8_t grey = static_cast<uint8_t>(before.value * 255);
    EXPECT_EQ(std::vector<int>(m.Selected()->rgba, m.Selected()->rgba + 3), (std::vector<int>{grey, grey, grey}));
    // The value slider, dragged past its top: value 1; alpha never changes.
    m.Press();
    m.Release(0.92f * W, 0.5f * H, W, H);
    m.Drag(0.92f * W, 2 * H, W, H);
    EXPECT_FLOAT_EQ(m.Hsv().value, 1);
    EXPECT_EQ(m.Selected()->rgba[0], 255);
    EXPECT_EQ(m.Selected()->rgba[3], 255);
}

TEST(ClutEditModel, OverviewDragAndSwatches) {
    Clut clut;
    ClutEditModel m(&clut);
    m.Release(0.05f * W, 0.5f * H, W, H);  // value 500
    EXPECT_FLOAT_EQ(m.ViewLow(), 500);
    EXPECT_FLOAT_EQ(m.ViewHigh(), 500);
    m.Drag(0.05f * W, 0.25f * H, W, H);  // down to 200
    EXPECT_FLOAT_EQ(m.ViewLow(), 200);
    EXPECT_FLOAT_EQ(m.ViewHigh(), 500);
    // Copy the selected colour (the entry at 0) to the second swatch, select
    // another entry, and swap.
    EXPECT_EQ(m.Release(0.65f * W, 0.125f * H, W, H), ClutEditModel::REDISPLAY);
    EXPECT_EQ(std::vector<int>(m.NewColour(), m.NewColour() + 3), (std::vector<int>{100, 255, 255}));
    m.Release(0.25f * W, 0.99f * H, W, H);  // 200 + 0.99 x 300: the entry at 500
    ASSERT_EQ(m.Selected()->value, 500);
    EXPECT_EQ(m.Release(0.65f * W, 0.2f * H, W, H), ClutEditModel::COMMIT);
    EXPECT_EQ(std::vector<int>(m.Selected()->rgba, m.Selected()->rgba + 3), (std::vector<int>{100, 255, 255}));
    EXPECT_EQ(std::vector<int>(m.NewColour(), m.NewColour() + 3), (std::vector<int>{160, 250, 160}));
    // Take the second swatch back.
    m.Release(0.65f * W, 0.275f * H, W, H);
    EXPECT_EQ(m.Selected()->rgba[0], 160);
}

TEST(ClutEditModel, ElementEdits) {
    Clut clut;
    ClutEditModel m(&clut);
    m.ModifyExtents(2000, 100);
    EXPECT_FLOAT_EQ(Values(clut).front(), 100);
    EXPECT_FLOAT_EQ(Values(clut).back(), 2000);
    EXPECT_FLOAT_EQ(m.MaxValue(), 2000);
    EXPECT_FLOAT_EQ(m.Selected()->value, 100);

    Clut ramp;
    ClutEditModel r(&ramp);
    testing::internal::CaptureStderr();
    r.CreateRange(300, 0, 50);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Values(ramp), (std::vector<double>{0, 50, 100, 150, 200, 250, 300, 400, 500, 600, 700, 800, 900, 1000}));

    // An entry of the selected value replaces the selected entry: the
    // selection moves to the new one.
    r.AddElement(0);
    ASSERT_NE(r.Selected(), nullptr);
    EXPECT_EQ(r.Selected(), ramp.FirstEntry());
    EXPECT_EQ(r.Selected()->rgba[3], 0);
    r.SetElement(1200);
    EXPECT_EQ(Values(ramp).back(), 1200);
    EXPECT_FLOAT_EQ(r.MaxValue(), 1200);
    r.DeleteElement();
    EXPECT_EQ(Values(ramp).back(), 1000);
    EXPECT_EQ(r.Selected(), ramp.FirstEntry());
}

// After clearing, the range is 0: extents and element edits and every
// control give finite values and colours.
TEST(ClutEditModel, ClearedTableStaysFinite) {
    Clut clut;
    ClutEditModel m(&clut);
    m.Clear();
    ASSERT_EQ(clut.EntryCount(), 1);
    EXPECT_EQ(m.Range(), 0);
    EXPECT_EQ(m.Selected(), clut.FirstEntry());
    m.ModifyExtents(500, 200);
    EXPECT_EQ(Values(clut), (std::vector<double>{200}));
    m.Release(0.05f * W, 0.3f * H, W, H);
    m.Drag(0.05f * W, 0.6f * H, W, H);
    EXPECT_TRUE(std::isfinite(m.ViewLow()) && std::isfinite(m.ViewHigh()));
    m.Release(0.25f * W, 0.5f * H, W, H);
    m.Release(0.7f * W, 0.8f * H, W, H);
    EXPECT_EQ(m.Selected(), clut.FirstEntry());
    m.SetElement(300);
    m.AddElement(100);
    EXPECT_EQ(Values(clut), (std::vector<double>{100, 300}));
    for (float v : {100.0f, 150.0f, 300.0f}) EXPECT_NE(clut.TexelFor(v), nullptr) << v;
}

namespace {
// HSV to RGB by the closed form f(n) = v - v s max(0, min(k, 4 - k, 1)),
// k = (n + hue / 60) mod 6, with n = 5, 3, 1 for red, green and blue: a
// formula that shares nothing with the six-case switch it checks.
void ClosedFormRgb(double hue, double s, double v, double out[3]) {
    const double n[3] = {5, 3, 1};
    for (int c = 0; c < 3; ++c) {
        const double k = std::fmod(n[c] + hue / 60.0, 6.0);
        out[c] = 255.0 * (v - v * s * std::max(0.0, std::min({k, 4.0 - k, 1.0})));
    }
}
}  // namespace

TEST(ClutEditModel, HsvAgreesWithTheClosedFormInEverySector) {
    // Hues across all six sectors, on and between their edges.
    std::vector<double> hues;
    for (double h = 0; h < 360; h += 7.5) hues.push_back(h);
    for (double h : {181.0, 195.0, 210.0, 225.0, 239.0, 359.0}) hues.push_back(h);
    const struct { float s, v; } tones[] = {{1, 1}, {0.5f, 1}, {1, 0.6f}, {0.3f, 0.8f}};
    for (double hue : hues)
        for (const auto& t : tones) {
            double want[3];
            ClosedFormRgb(hue, t.s, t.v, want);
            uint8_t got[3] = {0, 0, 0};
            HSVtoRGB(static_cast<float>(hue), t.s, t.v, got);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], 1.0) << "hue " << hue << " s " << t.s << " v " << t.v << " channel " << c;
        }
}

TEST(ClutEditModel, RgbToHsvAgreesWithTheClosedFormInEverySector) {
    // A colour in each sector (and its edges): its HSV form, put back through
    // the closed form, must give the colour again.
    const int colours[][3] = {
        {255, 40, 0},  {200, 255, 10}, {0, 255, 90},  {20, 160, 255}, {0, 40, 255},
        {90, 0, 255},  {255, 0, 120},  {0, 255, 255}, {30, 120, 200}, {60, 60, 250},
        {255, 255, 0}, {10, 200, 200}, {100, 50, 30}, {40, 90, 90},   {0, 100, 101},
    };
    for (const auto& rgb : colours) {
        const HsvColour hsv = RGBtoHSV(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]));
        ASSERT_GE(hsv.hue, 0) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        ASSERT_LT(hsv.hue, 360);
        double back[3];
        ClosedFormRgb(hsv.hue, hsv.saturation, hsv.value, back);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back[c], rgb[c], 0.01) << rgb[0] << " " << rgb[1] << " " << rgb[2] << " hue " << hsv.hue;
    }
}

// A click just inside each edge of every control, as the editor draws it,
// reaches that control; a click between two sliders reaches none.
TEST(ClutEditModel, EachControlAnswersWhereItIsDrawn) {
    namespace L = ClutEditLayout;
    using M = ClutEditModel;
    const float sliderY = (L::SliderBottom + L::SliderHeight / 2) * H;
    const float buttonX = (L::ButtonLeft + L::ButtonRight) / 2 * W;
    struct Case {
        const char* name;
        float x, y;
        M::Outcome outcome;
        int drag;  // the control grabbed, or -1
    };
    std::vector<Case> cases = {
        {"overview", L::OverviewRight * W - 0.5f, H / 2, M::REDISPLAY, M::OVERVIEW},
        {"zoomed left", L::ZoomedLeft * W + 0.5f, H / 2, M::REDISPLAY, -1},
        {"zoomed right", L::ZoomedRight * W - 0.5f, H / 2, M::REDISPLAY, -1},
        {"hue-saturation left", L::HueSaturationLeft * W + 0.5f, sliderY, M::COMMIT, M::HUE_SATURATION},
        {"hue-saturation right", L::HueSaturationRight * W - 0.5f, sliderY, M::COMMIT, M::HUE_SATURATION},
        {"value left", L::ValueLeft * W + 0.5f, sliderY, M::COMMIT, M::VALUE},
        {"value right", L::ValueRight * W - 0.5f, sliderY, M::COMMIT, M::VALUE},
        {"copy", buttonX, (L::CopyBottom + L::CopyTop) / 2 * H, M::REDISPLAY, -1},
        {"swap", buttonX, (L::SwapBottom + L::SwapTop) / 2 * H, M::COMMIT, -1},
        {"take", buttonX, (L::TakeBottom + L::TakeTop) / 2 * H, M::COMMIT, -1},
        {"between red and green", (L::ChannelRight[0] + L::ChannelLeft[1]) / 2 * W, sliderY, M::NOTHING, -1},
    };
    const char* const channels[3] = {"red", "green", "blue"};
    for (int k = 0; k < 3; ++k) {
        cases.push_back({channels[k], L::ChannelLeft[k] * W + 0.5f, sliderY, M::COMMIT, M::RED + k});
        cases.push_back({channels[k], L::ChannelRight[k] * W - 0.5f, sliderY, M::COMMIT, M::RED + k});
    }
    for (const Case& c : cases) {
        Clut clut;
        ClutEditModel m(&clut);
        ASSERT_NE(m.Selected(), nullptr);
        m.Press();
        EXPECT_EQ(m.Release(c.x, c.y, W, H), c.outcome) << c.name;
        for (int d = 0; d < M::CONTROL_COUNT; ++d)
            EXPECT_EQ(m.Dragging(M::Control(d)), d == c.drag) << c.name << " control " << d;
    }
}

// Extents each within a float's range can span more than one; the editor
// places a table with a tenth of its span on either side, so that too must
// stay finite.  What each edit would make of a table of 100 .. 2000.
TEST(ClutEditModel, ExtentsTheEditorCanShow) {
    Clut clut;
    ClutEditModel m(&clut);
    m.ModifyExtents(2000, 100);
    struct Case {
        const char* word;
        double v[3];
        double low, high;
        bool showable;
    } cases[] = {
        {"modifyclutextents", {3.4e38, -3.4e38, 0}, -3.4e38, 3.4e38, false},
        {"modifyclutextents", {-3.4e38, 3.4e38, 0}, -3.4e38, 3.4e38, false},
        {"modifyclutextents", {1e38, -1e38, 0}, -1e38, 1e38, true},
        {"modifyclutextents", {3.4e38, 3.3e38, 0}, 3.3e38, 3.4e38, false},  // the margin above overflows
        {"addclutelement", {3.4e38, 0, 0}, 100, 3.4e38, false},
        {"addclutelement", {2.8e38, 0, 0}, 100, 2.8e38, true},
        {"setclutelement", {-3.4e38, 0, 0}, -3.4e38, 2000, false},
        {"createclutrange", {3.4e38, -3.4e38, 1e38}, -3.4e38, 3.4e38, false},
        {"createclutrange", {500, 0, 50}, 0, 2000, true},
    };
    for (const Case& c : cases) {
        double low = 0, high = 0;
        ASSERT_TRUE(m.ExtentsAfter(c.word, c.v, low, high)) << c.word;
        EXPECT_DOUBLE_EQ(low, c.low) << c.word << " " << c.v[0];
        EXPECT_DOUBLE_EQ(high, c.high) << c.word << " " << c.v[0];
        EXPECT_EQ(ClutEditModel::Showable(low, high), c.showable) << c.word << " " << c.v[0];
    }
    double low = 0, high = 0;
    EXPECT_FALSE(m.ExtentsAfter("clearclut", cases[0].v, low, high));
}
