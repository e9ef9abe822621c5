// The colour table's data side: look-ups, the clut1.0 file, edits and the
// texel table, checked without an OpenGL context (the texel buffer is filled
// through FillTexels, which Build also uses).
#include <gtest/gtest.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "textures/Clut.h"

namespace {

// The entries as "value r g b a" lines.
std::vector<std::string> Entries(const Clut& clut) {
    std::vector<std::string> out;
    for (ClutEntry* e = clut.FirstEntry(); e; e = e->next) {
        char line[80];
        std::snprintf(line, sizeof line, "%g %d %d %d %d", e->value, e->rgba[0], e->rgba[1], e->rgba[2],
                      e->rgba[3]);
        out.push_back(line);
    }
    return out;
}

const char* const BuiltInFile =
    "clut1.0\n"
    "0.000000 100 255 255 255\n"
    "100.000000 160 100 160 255\n"
    "200.000000 50 130 180 255\n"
    "300.000000 50 160 200 255\n"
    "400.000000 30 200 200 255\n"
    "500.000000 160 250 160 255\n"
    "600.000000 230 230 40 255\n"
    "700.000000 255 190 40 255\n"
    "800.000000 255 220 220 255\n"
    "900.000000 255 160 160 255\n"
    "1000.000000 255 160 60 255\n"
    "done\n";

}  // namespace

TEST(Clut, BuiltInTableLookups) {
    Clut clut;
    EXPECT_EQ(clut.GetKind(), TEXTURE_CLUT);
    EXPECT_EQ(clut.EntryCount(), 11);
    EXPECT_EQ(clut.GetMin(), 0.0f);
    EXPECT_EQ(clut.GetMax(), 1000.0f);
    EXPECT_EQ(clut.GetRange(), 1000.0f);
    struct Case { float v; uint8_t rgba[4]; } cases[] = {
        {0, {100, 255, 255, 255}},     {-50, {100, 255, 255, 255}}, {150, {50, 130, 180, 255}},
        {200, {50, 130, 180, 255}},    {200.01f, {50, 160, 200, 255}},
        {1000, {255, 160, 60, 255}},   {5000, {255, 160, 60, 255}}};
    for (const Case& c : cases)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(clut.Lookup(c.v, k), c.rgba[k]) << c.v << " component " << k;
    EXPECT_EQ(clut.Lookup(0, 4), 0);
    EXPECT_EQ(clut.EntryColour(10)[2], 60);
    EXPECT_EQ(clut.EntryColour(11), nullptr);
    EXPECT_EQ(clut.EntryColour(-1), nullptr);
}

TEST(Clut, SaveWritesTheFormatAndReadsBackEqual) {
    Clut clut;
    std::string path = TempPath("builtin.clut");
    ASSERT_EQ(clut.Save(path.c_str()), 0);
    EXPECT_EQ(ReadFile(path), BuiltInFile);

    Clut again;
    again.Destroy();
    ASSERT_EQ(again.EntryCount(), 0);
    ASSERT_EQ(again.SetFilePath(path.c_str()), 0);
    ASSERT_EQ(again.Load(), 0);
    EXPECT_EQ(Entries(again), Entries(clut));
    EXPECT_EQ(again.GetMax(), 1000.0f);

    // Saving into a directory that does not exist fails and leaves nothing.
    EXPECT_EQ(clut.Save(TempPath("missing/dir.clut").c_str()), 1);
}

// A table whose alphas are not all opaque keeps every alpha through a save
// and a load: the built-in table above is opaque everywhere, so it cannot
// tell a save that writes its own alpha from one that writes the entry's.
TEST(Clut, SaveKeepsEveryAlpha) {
    const char* const file =
        "clut1.0\n"
        "-10.500000 0 0 0 0\n"
        "0.000000 255 255 255 1\n"
        "12.250000 10 20 30 127\n"
        "40.000000 200 100 50 128\n"
        "99.000000 1 2 3 254\n"
        "100.000000 9 8 7 255\n"
        "done\n";
    const std::string source = TempPath("alphas-in.clut"), saved = TempPath("alphas-out.clut");
    WriteFile(source, file);
    Clut clut;
    ASSERT_EQ(clut.SetFilePath(source.c_str()), 0);
    ASSERT_EQ(clut.Load(), 0);
    ASSERT_EQ(clut.Save(saved.c_str()), 0);
    EXPECT_EQ(ReadFile(saved), file);

    Clut again;
    ASSERT_EQ(again.SetFilePath(saved.c_str()), 0);
    ASSERT_EQ(again.Load(), 0);
    EXPECT_EQ(Entries(again), (std::vector<std::string>{"-10.5 0 0 0 0", "0 255 255 255 1", "12.25 10 20 30 127",
                                                        "40 200 100 50 128", "99 1 2 3 254", "100 9 8 7 255"}));
    EXPECT_EQ(int(again.Lookup(41, 3)), 254);
}

TEST(Clut, ReaderAcceptsAndRefuses) {
    struct Case {
        const char* what;
        const char* text;
        int result;
        std::vector<std::string> entries;
    } cases[] = {
        {"word anywhere in the header", "# clut1.0 table\r\n10 1 2 3 4\r\ndone\r\n", 0, {"10 1 2 3 4"}},
        {"done ends the table", "clut1.0\n0 0 0 0 255 done\n5 1 1 1 1\n", 0, {}},
        {"components keep their low 8 bits", "clut1.0\n1 256 257 -1 300\ndone\n", 0, {"1 0 1 255 44"}},
        {"unsorted lines are sorted, equal values replaced",
         "clut1.0\n50 1 1 1 1\n-5 2 2 2 2\n50 3 3 3 3\ndone\n", 0, {"-5 2 2 2 2", "50 3 3 3 3"}},
        {"bad and short lines add nothing", "clut1.0\nhello\n7 1 2\nnan 1 1 1 1\n8 1 2 3 4\ndone\n", 0,
         {"8 1 2 3 4"}},
        {"no done: entries up to the end", "clut1.0\n1 1 1 1 1\n2 2 2 2 2", 0, {"1 1 1 1 1", "2 2 2 2 2"}},
        {"of equal values the last read stays",
         "clut1.0\n7 1 1 1 1\n3 5 5 5 5\n7 2 2 2 2\n1 0 0 0 0\n7 3 3 3 3\ndone\n", 0,
         {"1 0 0 0 0", "3 5 5 5 5", "7 3 3 3 3"}},
        {"empty file", "", 1, {}},
        {"wrong header", "clut2.0\n1 1 1 1 1\ndone\n", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = TempPath("case.clut");
        WriteFile(path, c.text);
        Clut clut;
        clut.SetFilePath(path.c_str());
        EXPECT_EQ(clut.Load(), c.result);
        EXPECT_EQ(Entries(clut), c.entries);
    }

    // Skipped lines are named on the error stream; blank ones are not, and
    // the tail of an over-long line is no entry of its own.
    {
        std::string path = TempPath("warn.clut");
        WriteFile(path, "clut1.0\n\n7 1 2\n" + std::string(999, 'x') + "9 9 9 9 9\n8 1 2 3 4\ndone\n");
        Clut clut;
        clut.SetFilePath(path.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(clut.Load(), 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Entries(clut), (std::vector<std::string>{"8 1 2 3 4"}));
        EXPECT_NE(err.find("Load warning, bad entry line skipped: 7 1 2\n"), std::string::npos) << err;
        EXPECT_NE(err.find(" ...\n"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    }

    // A file that cannot be opened leaves the table as it was.
    Clut clut;
    clut.SetFilePath(TempPath("absent.clut").c_str());
    EXPECT_EQ(clut.Load(), 1);
    EXPECT_EQ(clut.EntryCount(), 11);
    // The fallback makes the built-in table.
    WriteFile(TempPath("bad.clut"), "nothing\n");
    clut.SetFilePath(TempPath("bad.clut").c_str());
    EXPECT_EQ(clut.LoadOrCreateDefault(), 1);
    EXPECT_EQ(clut.EntryCount(), 11);
}

// A table as large as the bound loads whole and in order, however its
// lines are shuffled; one entry more is refused with a message naming the
// file, not loaded in part.
TEST(Clut, LargeTablesLoadSortedUpToTheBound) {
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        const int n = Clut::MaxEntries + extra;
        std::vector<int> values(n);
        for (int i = 0; i < n; ++i) values[i] = i;
        // A fixed shuffle: a multiplier prime to n walks every value once.
        std::string text = "clut1.0\n";
        for (int i = 0; i < n; ++i) {
            const int v = static_cast<int>((static_cast<long long>(i) * 40503) % n);
            text += std::to_string(v) + " " + std::to_string(v % 256) + " 0 0 255\n";
        }
        text += "done\n";
        std::string path = TempPath("large.clut");
        WriteFile(path, text);
        Clut clut;
        clut.SetFilePath(path.c_str());
        testing::internal::CaptureStderr();
        const int loaded = clut.Load();
        std::string err = testing::internal::GetCapturedStderr();
        if (extra) {
            EXPECT_EQ(loaded, 1);
            EXPECT_NE(err.find("large.clut holds more than 65536 entries"), std::string::npos) << err;
            continue;
        }
        ASSERT_EQ(loaded, 0) << err;
        ASSERT_EQ(clut.EntryCount(), n);
        int expect = 0;
        bool ordered = true;
        for (ClutEntry* e = clut.FirstEntry(); e; e = e->next, ++expect)
            ordered = ordered && e->value == expect && e->rgba[0] == expect % 256;
        EXPECT_TRUE(ordered);
        EXPECT_EQ(clut.GetMin(), 0.0f);
        EXPECT_EQ(clut.GetMax(), static_cast<float>(n - 1));
    }
}

// A decimal-comma locale does not cut the values at their point.
TEST(Clut, ValuesReadTheSameUnderADecimalCommaLocale) {
    const std::string path = WriteFile(TempPath("comma.clut"), "clut1.0\n-2.75 1 2 3 255\n10.5 4 5 6 255\ndone\n");
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.utf8");
    Clut clut;
    clut.Destroy();
    ASSERT_EQ(clut.SetFilePath(path.c_str()), 0);
    const int loaded = clut.Load();
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(loaded, 0);
    EXPECT_EQ(clut.GetMin(), -2.75f);
    EXPECT_EQ(clut.GetMax(), 10.5f);
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(Clut, StripLineEnd) {
    char a[] = "clut1.0\r\n\f\n";
    Clut::StripLineEnd(a);
    EXPECT_STREQ(a, "clut1.0");
    char b[] = "";
    Clut::StripLineEnd(b);
    EXPECT_STREQ(b, "");
    char c[] = "\n\r";
    Clut::StripLineEnd(c);
    EXPECT_STREQ(c, "");
}

TEST(Clut, InsertRemoveReinsert) {
    Clut clut;
    clut.Insert(new ClutEntry(300, 1, 2, 3, 4));
    EXPECT_EQ(clut.EntryCount(), 11);
    EXPECT_EQ(clut.Lookup(300, 0), 1);
    clut.Insert(new ClutEntry(-100, 9, 9, 9, 9));
    EXPECT_EQ(clut.GetMin(), -100.0f);
    EXPECT_EQ(clut.FirstEntry()->value, -100);

    // Move the lowest entry to the top.
    ClutEntry* first = clut.FirstEntry();
    first->value = 1500;
    clut.Reinsert(first);
    EXPECT_EQ(clut.GetMin(), 0.0f);
    EXPECT_EQ(clut.GetMax(), 1500.0f);
    EXPECT_EQ(clut.Lookup(1200, 0), 9);

    ClutEntry* answer = clut.Remove(clut.FindEntryAtOrAbove(1500));
    EXPECT_EQ(answer, clut.FirstEntry());
    EXPECT_EQ(clut.GetMax(), 1000.0f);

    ClutEntry foreign(50, 0, 0, 0, 0);
    clut.Remove(&foreign);  // not in the table: nothing happens
    EXPECT_EQ(clut.EntryCount(), 11);

    clut.ResetToSingle();
    EXPECT_EQ(clut.EntryCount(), 1);
    EXPECT_EQ(clut.GetMin(), 0.0f);
    EXPECT_EQ(clut.GetMax(), 0.0f);
    EXPECT_EQ(clut.GetRange(), 0.0f);
    EXPECT_EQ(clut.Lookup(77, 2), 255);
    clut.Remove(clut.FirstEntry());  // the only entry stays
    EXPECT_EQ(clut.EntryCount(), 1);
    clut.Reinsert(clut.FirstEntry());
    EXPECT_EQ(clut.EntryCount(), 1);
}

TEST(Clut, TexelTable) {
    Clut clut;
    clut.FillTexels(2048);
    ASSERT_EQ(clut.GetTextureWidth(), 2048);
    const uint8_t* base = clut.GetTexels();
    EXPECT_EQ(clut.TexelFor(1000), base + 2047 * 4);
    EXPECT_EQ(clut.TexelFor(0), base);
    EXPECT_EQ(clut.TexelFor(-0.1f), base);
    EXPECT_EQ(clut.TexelFor(-1), nullptr);
    EXPECT_EQ(clut.TexelFor(1001), nullptr);
    EXPECT_EQ(clut.TexelFor(NAN), nullptr);
    // Texel 0 has minValue's colour, the last texel maxValue's.
    EXPECT_EQ(base[0], 100);
    EXPECT_EQ(base[2047 * 4 + 2], 60);
    // Texel i holds the colour of i x 1000 / 2047.
    EXPECT_EQ(clut.TexelFor(150)[0], 50);
    const uint8_t* mid = base + 1024 * 4;  // value 500.24: the 600 entry
    EXPECT_EQ(mid[0], 230);
}

TEST(Clut, BuildWithoutContextKeepsTheFullWidth) {
    Clut clut;
    clut.Build();
    EXPECT_EQ(clut.GetTextureWidth(), 2048);
    EXPECT_FALSE(clut.IsBuilt());
    ASSERT_NE(clut.TexelFor(499), nullptr);
    EXPECT_EQ(clut.TexelFor(499)[0], 160);
    EXPECT_EQ(clut.TexelFor(550)[0], 230);
}

TEST(Clut, AddRampBlendsTheOldTable) {
    Clut clut;
    clut.AddRamp(100, 0, 25);
    std::vector<double> values;
    for (ClutEntry* e = clut.FirstEntry(); e && e->value <= 100; e = e->next) values.push_back(e->value);
    EXPECT_EQ(values, (std::vector<double>{0, 25, 50, 75, 100}));
    ClutEntry* e25 = clut.FindEntryAtOrAbove(25);
    // 0.75 x (100, 255, 255, 255) + 0.25 x (160, 100, 160, 255), rounded
    // once: two alphas of 255 blend to 255.
    EXPECT_EQ(e25->rgba[0], 115);
    EXPECT_EQ(e25->rgba[1], 216);
    EXPECT_EQ(e25->rgba[2], 231);
    EXPECT_EQ(e25->rgba[3], 255);
    // Between 100 (160, 100, 160) and 200 (50, 130, 180): 70 % of the way.
    Clut thirds;
    thirds.AddRamp(170, 170, 10);
    const uint8_t* e170 = thirds.FindEntryAtOrAbove(170)->rgba;
    EXPECT_EQ(std::vector<int>(e170, e170 + 4), (std::vector<int>{83, 121, 174, 255}));
    EXPECT_EQ(clut.EntryCount(), 14);

    // A step that is not positive adds the start entry only.
    Clut other;
    other.AddRamp(500, 50, 0);
    EXPECT_EQ(other.EntryCount(), 12);
    other.AddRamp(500, 60, -5);
    EXPECT_EQ(other.EntryCount(), 13);
    // A step lost in rounding ends the ramp instead of looping.
    Clut tiny;
    tiny.AddRamp(2e7f, 1e7f, 0.1f);
    EXPECT_EQ(tiny.EntryCount(), 12);
}

// A ramp's length is counted as it accumulates; one longer than the bound
// adds nothing, so a huge end cannot stall the editor.
TEST(Clut, RampLengthAndItsBound) {
    const struct {
        float end, start, step;
        int length;
    } cases[] = {
        {100, 0, 25, 5},
        {99.9f, 0, 25, 4},
        {0, 0, 25, 1},
        {-10, 0, 25, 1},  // an end below the start: the start entry only
        {500, 50, 0, 1},
        {500, 60, -5, 1},
        {2e7f, 1e7f, 0.1f, 1},  // the step is lost in rounding
        {2047, 0, 1, 2048},
        {2048, 0, 1, Clut::MaxRampEntries + 1},
        {4294967296.0f, 10, 8, Clut::MaxRampEntries + 1},
        {std::numeric_limits<float>::infinity(), 0, 1, 0},
        {100, std::nanf(""), 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Clut::RampLength(c.end, c.start, c.step), c.length) << c.end << " " << c.start << " " << c.step;
    Clut clut;
    clut.AddRamp(4294967296.0f, 10, 8);
    EXPECT_EQ(clut.EntryCount(), 11);
    clut.AddRamp(2047, 0, 1);
    EXPECT_EQ(clut.EntryCount(), 2048);  // the old entries at 0, 100, ... 1000 are replaced
}

// A ramp merged among old entries keeps the table rising and replaces the
// old entries at its values.
TEST(Clut, RampEntriesInterleaveAndReplace) {
    Clut clut;
    clut.AddRamp(450, 50, 100);  // 50, 150, 250, 350, 450 between the old hundreds
    std::vector<double> values;
    for (ClutEntry* e = clut.FirstEntry(); e; e = e->next) values.push_back(e->value);
    EXPECT_EQ(values, (std::vector<double>{0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 600, 700, 800, 900,
                                           1000}));
    Clut replaced;
    replaced.AddRamp(300, 100, 100);  // 100, 200 and 300 anew, blended to their own colours
    EXPECT_EQ(replaced.EntryCount(), 11);
    const uint8_t* e200 = replaced.FindEntryAtOrAbove(200)->rgba;
    EXPECT_EQ(std::vector<int>(e200, e200 + 4), (std::vector<int>{50, 130, 180, 255}));
    EXPECT_EQ(replaced.GetMin(), 0.0f);
    EXPECT_EQ(replaced.GetMax(), 1000.0f);
}

TEST(Clut, RescaleMovesTheValues) {
    Clut clut;
    clut.Rescale(2, 10);
    EXPECT_EQ(clut.GetMin(), 10.0f);
    EXPECT_EQ(clut.GetMax(), 2010.0f);
    EXPECT_NEAR(clut.GetTexScale(), 1.0 / 2000.0, 1e-12);
    // A negative scale keeps the table in ascending order.
    clut.Rescale(-1, 0);
    EXPECT_EQ(clut.GetMin(), -2010.0f);
    EXPECT_EQ(clut.GetMax(), -10.0f);
    EXPECT_EQ(clut.Lookup(-2010, 2), 60);
    // Without a context nothing was uploaded: the first binding will.
    EXPECT_FALSE(clut.IsBuilt());
}

TEST(Clut, MoveExtentsSetsTheEndsExactly) {
    struct Case {
        std::vector<double> values;
        double newMinimum, newMaximum;
        std::vector<double> moved;
    } cases[] = {
        {{-4400, -3800, -2600, -500, -100}, -5000, 0, {-5000, -4302.3255813953492, -2906.9767441860463,
                                                       -465.11627906976742, 0}},
        {{0, 100, 1000}, 100, 2000, {100, 290, 2000}},
        {{0, 250, 1000}, 0.1, 0.7, {0.1, 0.25, 0.7}},
        {{0, 1000}, 500, -500, {-500, 500}},  // reversed: the table turns over
        {{300}, -20, 80, {-20}},             // one value moves to the minimum
    };
    for (const Case& c : cases) {
        // A table of exactly these values: the single entry at 0 that
        // ResetToSingle leaves is replaced or removed.
        Clut clut;
        clut.ResetToSingle();
        for (double v : c.values) clut.Insert(new ClutEntry(v, 1, 2, 3, 255));
        if (std::find(c.values.begin(), c.values.end(), 0.0) == c.values.end())
            for (ClutEntry* e = clut.FirstEntry(); e; e = e->next)
                if (e->value == 0) {
                    clut.Remove(e);
                    break;
                }
        clut.MoveExtents(c.newMinimum, c.newMaximum);
        std::vector<double> got;
        for (ClutEntry* e = clut.FirstEntry(); e; e = e->next) got.push_back(e->value);
        ASSERT_EQ(got.size(), c.moved.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.moved[i], 1e-9) << i;
        EXPECT_EQ(got.front(), std::min(c.newMinimum, c.newMaximum));
        if (got.size() > 1) {
            EXPECT_EQ(got.back(), std::max(c.newMinimum, c.newMaximum));
        }
        EXPECT_EQ(clut.GetMin(), static_cast<float>(got.front()));
        EXPECT_EQ(clut.GetMax(), static_cast<float>(got.back()));
    }
}

TEST(Clut, FittedTableSpreadsTheBuiltInColours) {
    struct Case {
        double low, high;
        float min, max;
    } cases[] = {
        {-3200, -60, -3200, -60},   // depths: every value below the built-in 0
        {-60, -3200, -3200, -60},   // given the wrong way round
        {-5, -5, -5, -4},           // one height: widened to a unit
        {NAN, 10, 0, 1},            // no usable range
    };
    const Clut builtIn;
    for (const Case& c : cases) {
        std::unique_ptr<Clut> clut(Clut::NewFitted(c.low, c.high));
        ASSERT_TRUE(clut);
        EXPECT_EQ(clut->GetMin(), c.min) << c.low;
        EXPECT_EQ(clut->GetMax(), c.max) << c.low;
        ASSERT_EQ(clut->EntryCount(), builtIn.EntryCount());
        // Each entry keeps its colour, at the same share of the range; the
        // lowest value itself takes the lowest band's (the first entry's
        // own colour would show only there, as if outside the table).
        for (int i = 1; i < builtIn.EntryCount(); ++i)
            EXPECT_EQ(std::memcmp(clut->EntryColour(i), builtIn.EntryColour(i), 4), 0) << i;
        EXPECT_EQ(std::memcmp(clut->EntryColour(0), builtIn.EntryColour(1), 4), 0);
        const float justAbove = c.min + 0.01f * (c.max - c.min);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(clut->Lookup(c.min, k), clut->Lookup(justAbove, k)) << k;
        const float mid = c.min + 0.45f * (c.max - c.min);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(clut->Lookup(mid, k), builtIn.Lookup(450, k)) << k;
        // Made without a context: built at its first binding.
        EXPECT_FALSE(clut->IsBuilt());
    }
}
