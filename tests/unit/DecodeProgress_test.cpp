// A decoder's progress lines, read back among its diagnostics as the
// hostile input they may be, and the status line's words for a wait.
#include <gtest/gtest.h>

#include <string>

#include "helpers/DecodeProgress.h"
#include "helpers/DecodeWait.h"

using Stage = DecodeProgress::Stage;

// Checks how progress lines are told from other decoder output, and how they become words for the
// status line. Feed is given the whole output so far, not just the new part, and answers whether
// the stage or percentage has changed. Line writes the form that Feed reads, WithoutLines removes
// such lines from the text meant for the terminal, and DecodeWait::Line words the current state
// for the user.
TEST(DecodeProgress, TakesOnlyWholeLinesOfTheExactForm) {
    // The length 31 is the 30 visible characters plus the zero byte, which a plain literal would
    // lose. Forty zeros before a 5 still make 5 as a number, yet the line is refused, so the form
    // counts and not just the value.
    struct Case {
        std::string line;  // without its line feed
        bool taken;
        Stage stage;
        int percent;
    } cases[] = {
        {"kv-decode progress 1 warping 40", true, Stage::Warping, 40},
        {"kv-decode progress 1 reading 0", true, Stage::Reading, 0},
        {"kv-decode progress 1 reading 100", true, Stage::Reading, 100},
        {"kv-decode progress 1 reading 101", false, Stage::None, 0},
        {"kv-decode progress 1 reading 1000", false, Stage::None, 0},
        {"kv-decode progress 1 reading -5", false, Stage::None, 0},
        {"kv-decode progress 1 reading +5", false, Stage::None, 0},
        {"kv-decode progress 1 reading 5 ", false, Stage::None, 0},
        {"kv-decode progress 1 reading ", false, Stage::None, 0},
        {"kv-decode progress 1 reading 99999999999999999999", false, Stage::None, 0},
        {"kv-decode progress 2 reading 5", false, Stage::None, 0},  // another version
        {"kv-decode progress 1 melting 5", false, Stage::None, 0},
        {"kv-decode progress 1 warping5", false, Stage::None, 0},
        {" kv-decode progress 1 warping 5", false, Stage::None, 0},
        {"kv-decode progress 1 warping 5\r", false, Stage::None, 0},
        {std::string("kv-decode progress 1 warping 5\0", 31), false, Stage::None, 0},
        {"kv-decode progress 1 warping " + std::string(40, '0') + "5", false, Stage::None, 0},
        {"ERROR 1: something GDAL said", false, Stage::None, 0},
    };
    for (const Case& c : cases) {
        // A fresh object for each row means that a refused line must leave the starting state, no
        // stage and 0 percent.
        DecodeProgress progress;
        EXPECT_EQ(progress.Feed(c.line + "\n"), c.taken) << c.line;
        EXPECT_EQ(int(progress.CurrentStage()), int(c.stage)) << c.line;
        EXPECT_EQ(progress.Percent(), c.percent) << c.line;
    }
}

TEST(DecodeProgress, ReadsAStreamThatGrowsAndTellsOnlyChanges) {
    DecodeProgress progress;
    std::string stream = "kv-decode: a warning\nkv-decode progress 1 read";
    // A line cut short is no progress yet.
    EXPECT_FALSE(progress.Feed(stream));
    // Completes the cut word to "reading 12"; the line feed is what makes it count.
    stream += "ing 12\n";
    EXPECT_TRUE(progress.Feed(stream));
    EXPECT_EQ(progress.Percent(), 12);
    // Told again, it is no news.
    stream += DecodeProgress::Line(Stage::Reading, 12);
    EXPECT_FALSE(progress.Feed(stream));
    // Line ends with its own line feed, so the next text starts a new line. The unrelated line
    // after it does not hide the change to warping.
    stream += DecodeProgress::Line(Stage::Warping, 40) + "a line of its own\n";
    EXPECT_TRUE(progress.Feed(stream));
    EXPECT_EQ(int(progress.CurrentStage()), int(Stage::Warping));
    EXPECT_EQ(progress.Percent(), 40);
    // A bad line after a good one leaves the good one's figure.
    stream += "kv-decode progress 1 warping 400\n";
    // 400 is above 100, so the line is refused as a whole and is not cut down to 100.
    EXPECT_FALSE(progress.Feed(stream));
    EXPECT_EQ(progress.Percent(), 40);
}

TEST(DecodeProgress, TheTerminalGetsTheDiagnosticsWithoutTheProgressLines) {
    const std::string stream = "first\n" + DecodeProgress::Line(Stage::Reading, 3) + "kv-decode progress 1 reading 300\n" +
                               DecodeProgress::Line(Stage::Warping, 90) + "last, cut short";
    // Only lines of the valid form are removed: the one with 300 stays visible as a diagnostic,
    // and so does the unfinished end.
    EXPECT_EQ(DecodeProgress::WithoutLines(stream), "first\nkv-decode progress 1 reading 300\nlast, cut short");
    // The writer limits the percentage, 250 becoming 100, so that its line stays within the range
    // that Feed accepts.
    EXPECT_EQ(DecodeProgress::Line(Stage::Warping, 250), "kv-decode progress 1 warping 100\n");
    EXPECT_EQ(DecodeProgress::Line(Stage::None, 5), "");
}

TEST(DecodeWait, TheStatusLineSaysHowFarOrThatItWaits) {
    DecodeProgress progress;
    // Before any progress has come in, the words are Reading without a percentage.
    EXPECT_EQ(DecodeWait::Line("geo6000.tif", progress, false), "Reading geo6000.tif");
    progress.Feed(DecodeProgress::Line(Stage::Warping, 40));
    // The last argument decides first: with the same 40 percent held, true gives the waiting text
    // instead of the figure.
    EXPECT_EQ(DecodeWait::Line("geo6000.tif", progress, false), "Warping geo6000.tif 40%");
    EXPECT_EQ(DecodeWait::Line("geo6000.tif", progress, true),
              "Waiting for the decoder on geo6000.tif (Escape gives up)");
}
