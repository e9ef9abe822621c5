// Coordinates in messages: every digit down to the millimetre, none after.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/CoordinateText.h"

namespace {

TEST(CoordinateText, MillimetresWithoutTrailingZeros) {
    // Values are rounded to three decimals first, then lose trailing zeros and a bare dot:
    // -4500.250 becomes -4500.25, and 35470.2346 becomes 35470.235. The sign is judged after
    // rounding, which is why -0.0004 reads as 0.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {7000000.0, "7000000"},        // %g: 7e+06
        {7012345.678, "7012345.678"},  // %g: 7.01235e+06
        {500000.0, "500000"},
        {-4500.0, "-4500"},
        {-4500.25, "-4500.25"},
        {0.001, "0.001"},
        {0.0004, "0"},  // below a millimetre
        {0.0006, "0.001"},
        {-0.0004, "0"},  // no "-0"
        {0.0, "0"},
        {-0.0, "0"},
        {123456789012.5, "123456789012.5"},
        {35470.2346, "35470.235"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(CoordinateText(c.value), c.text) << c.value;
}

TEST(CoordinateText, ListJoinsWithCommas) {
    const double origin[3] = {500000.0, 7000000.0, -4500.0};
    EXPECT_EQ(CoordinateList(origin, 3), "500000, 7000000, -4500");
    // A count of 0 reads no element and gives an empty text; separators stand between values,
    // never after the last.
    EXPECT_EQ(CoordinateList(origin, 0), "");
}

}  // namespace
