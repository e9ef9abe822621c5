// Scale-bar decades and labels, as a table of scales.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ScaleBarTicks.h"

namespace {
// The distance in metres that a label says, read as a user reads it: a
// number, then "km" or "m" with or without a blank ("100km", ".1 m").
double MetresSaid(const std::string& label) {
    size_t used = 0;
    const double number = std::stod(label, &used);
    std::string unit = label.substr(used);
    unit.erase(0, unit.find_first_not_of(' '));
    if (unit == "km") return number * 1000.0;
    if (unit == "m") return number;
    ADD_FAILURE() << "no unit a user can read in \"" << label << "\"";
    return -1;
}
}  // namespace

TEST(ScaleBarTicks, EveryLabelSaysItsDistanceFromTheCentre) {
    // Scales (overlay units per metre) from a whole ocean to a harbour
    // wall: each labelled tick stands as far from the bar's centre as its
    // label says, and the bar reads the labels a user expects there.
    const double L = 413.6;
    const struct {
        double scale;
        std::vector<std::string> labels;  // coarse first
    } table[] = {
        {0.0004136, {"100km"}},
        {0.001, {"100km"}},
        {0.004, {"100km", "10 km"}},
        {0.01, {"10 km"}},
        {0.05, {"1 km"}},
        {0.5, {"100 m"}},
        {3.0, {"100 m", "10 m"}},
        {20.0, {"10 m"}},
        {40.0, {"10 m", "1 m"}},
        {300.0, {"1 m", ".1 m"}},
        {1000.0, {".1 m"}},
        {10000.0, {".01 m"}},
    };
    for (const auto& row : table) {
        std::vector<std::string> seen;
        for (const ScaleBarTick& t : ScaleBarTicks(row.scale, L)) {
            if (!t.label) continue;
            seen.push_back(t.label);
            EXPECT_NEAR(t.position, MetresSaid(t.label) * row.scale, 1e-9 * t.position)
                << t.label << " at scale " << row.scale;
            EXPECT_LE(t.position, L) << t.label;
        }
        EXPECT_EQ(seen, row.labels) << "scale " << row.scale;
    }
    // A decade the bar cannot show has no label.
    EXPECT_EQ(ScaleBarLabel(6), nullptr);
    EXPECT_EQ(ScaleBarLabel(-3), nullptr);
}

namespace {
// Decades drawn, coarse first, as "power:ticks" with the labelled ones
// marked by their label: a summary a table row can state.
std::string Summary(double scale, double length) {
    std::string out;
    int power = 99, count = 0;
    std::string label;
    auto flush = [&]() {
        if (power == 99) return;
        out += (out.empty() ? "" : " ") + std::to_string(power) + ":" + std::to_string(count);
        if (!label.empty()) out += "[" + label + "]";
    };
    for (const ScaleBarTick& t : ScaleBarTicks(scale, length)) {
        if (t.power != power) {
            flush();
            power = t.power;
            count = 0;
            label.clear();
        }
        ++count;
        if (t.label) label = t.label;
    }
    flush();
    return out;
}
}  // namespace

TEST(ScaleBarTicks, DecadesByScale) {
    const double L = 413.6;
    const struct {
        double scale;  // overlay units per metre
        const char* decades;
    } table[] = {
        // 1 m = 1 unit: 100 m ticks every 100 units (4 of them, labelled),
        // 10 m every 10 (41, less the 4 the coarser decade drew), 1 m every
        // unit is finer than 3 units and stops the walk.
        {1.0, "2:4[100 m] 1:37"},
        // 100 km spans 41.36 units: the 100-km decade ticks 10 times (its
        // tenth tick is its own), 10 km decade 9 of every 10, 1 km is 0.41.
        {0.0004136, "5:10[100km] 4:90"},
        // 100 km is longer than the bar: that decade is skipped, not an end.
        // 1 km steps of 10 units are drawn but too close for a label.
        {0.01, "4:4[10 km] 3:37"},
        // A step of exactly 3 units still draws; labels need 30.
        {3.0, "2:1[100 m] 1:12[10 m] 0:124"},
        {300.0, "0:1[1 m] -1:12[.1 m] -2:124"},
        // Finer than the finest decade: nothing more to draw.
        {10000.0, "-2:4[.01 m]"},
        {100000.0, ""},
        // Too coarse for every decade, and values that are not scales.
        {1e-9, ""},
        {0.0, ""},
        {-1.0, ""},
    };
    for (const auto& row : table) EXPECT_EQ(Summary(row.scale, L), row.decades) << row.scale;
}

TEST(ScaleBarTicks, TickLengths) {
    // scale 0.0004136: 100 km steps of 41.36 units.
    std::vector<ScaleBarTick> ticks = ScaleBarTicks(0.0004136, 413.6);
    ASSERT_GE(ticks.size(), 10u);
    const double step = 41.36;
    EXPECT_NEAR(ticks[0].halfLength, 0.4 * step, 1e-9);
    EXPECT_NEAR(ticks[4].halfLength, 2.0 * step, 1e-9);  // the fifth
    EXPECT_NEAR(ticks[9].halfLength, 3.0 * step, 1e-9);  // the tenth, coarsest decade only
    EXPECT_NEAR(ticks[9].position, 10 * step, 1e-9);
    // In the finer decade the fifth tick is long and the tenth is skipped.
    EXPECT_EQ(ticks[10].power, 4);
    EXPECT_NEAR(ticks[14].halfLength, 2.0 * 4.136, 1e-9);
    EXPECT_NEAR(ticks[18].position, 9 * 4.136, 1e-9);
    EXPECT_NEAR(ticks[19].position, 11 * 4.136, 1e-9);
}

TEST(ScaleBarTicks, LabelsStandBesideTheBarAtTheirTick) {
    // A label of 30 x 10 pixels, its box from its offset: on the horizontal
    // bar above the bar, outside its tick and within 3 pixels of both; on
    // the vertical bar right of the bar, its middle at the tick's height.
    const double w = 30.0, h = 10.0;
    const struct {
        bool vertical, positive;
    } rows[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.vertical ? "vertical" : "horizontal") + (row.positive ? " +" : " -"));
        const ScaleBarLabelPlace p = ScaleBarLabelOffset(row.vertical, row.positive, w);
        const double x0 = p.dx, x1 = p.dx + w, y0 = p.dy, y1 = p.dy + h;
        if (row.vertical) {
            EXPECT_GT(x0, 0.0);
            EXPECT_LE(x0, 3.0);
            EXPECT_NEAR(0.5 * (y0 + y1), 1.0, 1.0);
        } else {
            EXPECT_GT(y0, 0.0);
            EXPECT_LE(y0, 3.0);
            if (row.positive) {
                EXPECT_GT(x0, 0.0);
                EXPECT_LE(x0, 3.0);
            } else {
                EXPECT_LT(x1, 0.0);
                EXPECT_GE(x1, -3.0);
            }
        }
    }
}
