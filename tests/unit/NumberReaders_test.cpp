// The number readers, one table per reader: what each accepts, what it
// refuses, and that no locale changes the decimal point.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/NumberReaders.h"

namespace {

// LeadingFileNumber reads both "inf" and "1e400" as kInf. Rows with kNaN need Same, because NaN
// compares unequal to itself.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal, with NaN equal to NaN.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Words to read, and what a reader makes of each: accepted with a value, or
// refused.
struct Reading {
    const char* word;
    bool accepted;
    double value;
};

// Checks two things per row: the reader's answer, and what became of its output. The reader comes
// in as a plain function pointer, so a lambda passed here must capture nothing.
void ExpectReadings(const char* reader, const Reading* begin, const Reading* end,
                    bool (*read)(const char*, double&)) {
    for (const Reading* r = begin; r != end; ++r) {
        // A marker that no row expects as a value. It must still be there after a refusal, so a
        // reader that writes before it decides fails the second check.
        double out = -12345.0;
        EXPECT_EQ(r->accepted, read(r->word, out)) << reader << " \"" << r->word << "\"";
        EXPECT_TRUE(Same(r->accepted ? r->value : -12345.0, out)) << reader << " \"" << r->word << "\" " << out;
    }
}

TEST(NumberReaders, WholeNumberInARange) {
    // Blanks around a number are accepted, blanks inside are not: " 7 " reads as 7, "1 2" is
    // refused. Both int limits are tried from both sides, so 2147483648 must be refused, not
    // wrapped.
    const Reading rows[] = {
        {"0x3", false, 0},   {"inf", false, 0},   {"nan", false, 0}, {"1e400", false, 0}, {" 5x", false, 0},
        {"", false, 0},      {"2abc", false, 0},  {"-1", true, -1},  {"99999999999999999999", false, 0},
        {" 7 ", true, 7},    {"+4", true, 4},     {"-", false, 0},   {"1.0", false, 0},   {"007", true, 7},
        {"-2147483648", true, INT_MIN},           {"2147483647", true, INT_MAX},          {"2147483648", false, 0},
        {"-2147483649", false, 0},                {"4294967296", false, 0},               {"1 2", false, 0},
    };
    // An int fits a double exactly, so the shared table can carry it. The early return leaves the
    // marker in out on a refusal.
    ExpectReadings("int", std::begin(rows), std::end(rows), [](const char* w, double& out) {
        int v = 0;
        if (!ReadWholeNumber(w, INT_MIN, INT_MAX, v)) return false;
        out = v;
        return true;
    });
    // Both bounds belong to the range: 4 is read, 5 is refused.
    const Reading ranged[] = {{"0", true, 0}, {"4", true, 4}, {"5", false, 0}, {"-1", false, 0}};
    ExpectReadings("0..4", std::begin(ranged), std::end(ranged), [](const char* w, double& out) {
        long v = 0;
        if (!ReadWholeNumber(w, 0L, 4L, v)) return false;
        out = double(v);
        return true;
    });
    // Checked without the table, since a double cannot hold LLONG_MAX: 9223372036854775807 would
    // round to 9223372036854775808 and hide an error of one.
    long long big = 0;
    EXPECT_TRUE(ReadWholeNumber("-9223372036854775808", LLONG_MIN, LLONG_MAX, big));
    EXPECT_EQ(LLONG_MIN, big);
    EXPECT_TRUE(ReadWholeNumber("9223372036854775807", LLONG_MIN, LLONG_MAX, big));
    EXPECT_EQ(LLONG_MAX, big);
    EXPECT_FALSE(ReadWholeNumber("9223372036854775808", LLONG_MIN, LLONG_MAX, big));
    EXPECT_FALSE(ReadWholeNumber("-9223372036854775809", LLONG_MIN, LLONG_MAX, big));
    EXPECT_FALSE(ReadWholeNumber(nullptr, LLONG_MIN, LLONG_MAX, big));
}

TEST(NumberReaders, FiniteDecimal) {
    // Overflow and underflow differ: "1e400" is refused, while "1e-400" is accepted as 0.
    const Reading rows[] = {
        {"0x3", false, 0},    {"inf", false, 0},   {"nan", false, 0},  {"1e400", false, 0}, {" 5x", false, 0},
        {"", false, 0},       {"2abc", false, 0},  {"-1", true, -1},   {"99999999999999999999", true, 1e20},
        {"1.5e3", true, 1500}, {".5", true, 0.5},  {"5.", true, 5},    {"-.25", true, -0.25}, {" 2.25 ", true, 2.25},
        {"1e", false, 0},     {"e5", false, 0},    {".", false, 0},    {"1,5", false, 0},   {"infinity", false, 0},
        {"-1e400", false, 0}, {"1e-400", true, 0}, {"+3E+2", true, 300}, {"1.5.2", false, 0}, {"- 1", false, 0},
    };
    ExpectReadings("decimal", std::begin(rows), std::end(rows), ReadFiniteDecimal);
    // 1e39 is finite as a double but lies beyond FLT_MAX, about 3.4e38, so here the range refuses
    // it.
    const Reading floats[] = {{"1e39", false, 0}, {"-1e39", false, 0}, {"3e38", true, 3e38}, {"-3e38", true, -3e38}};
    ExpectReadings("float range", std::begin(floats), std::end(floats), [](const char* w, double& out) {
        return ReadDecimalInRange(w, -FLT_MAX, FLT_MAX, out);
    });
}

TEST(NumberReaders, Flag) {
    // On means a whole number other than zero, however large: "99999999999999999999" is on, while
    // "1.5" and "abc" give the same answer as "0".
    const struct {
        const char* word;
        bool on;
    } rows[] = {{"0", false}, {"1", true}, {"-1", true}, {"2147483648", true}, {"-2147483648", true},
                {"99999999999999999999", true}, {"00", false}, {"abc", false}, {"", false}, {"0x1", false},
                {" 1 ", true}, {"1.5", false}};
    for (const auto& r : rows) EXPECT_EQ(r.on, ReadFlag(r.word)) << r.word;
}

// Keyword files keep reading what stored files hold.
TEST(NumberReaders, FileFields) {
    // The two Leading readers take what the front of the word offers; whole tells whether
    // ReadFileNumber accepts the word. "1e400" gives the integer 1, because the digits end at the
    // e, but an infinite number. Integers out of range stop at INT_MIN or INT_MAX.
    const struct {
        const char* word;
        int integer;
        double number;
        bool whole;
    } rows[] = {
        {"0x3", 0, 3, true},     {"inf", 0, kInf, false},     {"nan", 0, kNaN, false}, {"1e400", 1, kInf, false},
        {" 5x", 5, 5, false},    {"", 0, 0, false},           {"2abc", 2, 2, false},   {"-1", -1, -1, true},
        {"99999999999999999999", INT_MAX, 1e20, true},        {"-99999999999999999999", INT_MIN, -1e20, true},
        {"2.5", 2, 2.5, true},   {"  12", 12, 12, true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.integer, LeadingFileInteger(r.word)) << r.word;
        EXPECT_TRUE(Same(r.number, LeadingFileNumber(r.word))) << r.word;
        double out = -12345.0;
        EXPECT_EQ(r.whole, ReadFileNumber(r.word, out)) << r.word;
        // Where whole is false the marker must survive, even if the word starts with a number, as
        // "2abc" does.
        EXPECT_TRUE(Same(r.whole ? r.number : -12345.0, out)) << r.word;
    }
    EXPECT_EQ(0, LeadingFileInteger(nullptr));
    EXPECT_EQ(0.0, LeadingFileNumber(nullptr));
}

// A decimal-comma locale changes none of the readers.
TEST(NumberReaders, NoLocaleChangesThePoint) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the text behind the pointer.
    const std::string saved = old ? old : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    double d = 0.0;
    EXPECT_TRUE(ReadFiniteDecimal("2.75", d));
    EXPECT_EQ(2.75, d);
    EXPECT_FALSE(ReadFiniteDecimal("2,75", d));
    EXPECT_EQ(2.75, LeadingFileNumber("2.75"));
    EXPECT_TRUE(ReadFileNumber("-0.5", d));
    EXPECT_EQ(-0.5, d);
    // Scan formats read '.' while the scope lives, and the locale's own
    // point again after it.
    {
        const CNumbersScope c;
        EXPECT_EQ(1, std::sscanf("2.75", "%lf", &d));
        EXPECT_EQ(2.75, d);
    }
    // With a decimal comma the scan stops at the point: "2.75" still counts as one item read, but
    // yields 2.
    EXPECT_EQ(1, std::sscanf("2.75", "%lf", &d));
    if (comma) {
        EXPECT_EQ(2.0, d);
    }
    // Restored before the skip, because GTEST_SKIP returns from the test and the locale belongs to
    // the whole process.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
}

}  // namespace
