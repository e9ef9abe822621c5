// Reading a block of numbers in pieces on every core: whatever the cut, the
// pieces give the serial reader's floats bit for bit, and every block the
// serial reader would stop in or read otherwise is left to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "geodata/GutmGrid.h"
#include "geodata/TextNumberBlock.h"
#include "geodata/TextNumberReader.h"

namespace {

// The first count numbers as the serial reader reads them; false when it
// stops before count.
bool SerialRead(const std::string& text, size_t count, std::vector<float>& values) {
    FILE* f = StreamOf(text);
    TextNumberReader reader(f);
    // After an early stop the numbers not reached stay 0, and values still holds count elements.
    values.assign(count, 0.0f);
    bool whole = true;
    // The first read that fails ends the loop, so whole stays true only when count numbers were
    // read.
    for (size_t i = 0; i < count && whole; ++i) whole = reader.NextFloat(values[i]);
    std::fclose(f);
    return whole;
}

// Compares bytes, not values: a NaN equals the same NaN, and 0 differs from -0, where == would say
// the opposite of both. The elements must be floats, since the length is counted in sizeof(float).
// Empty containers skip memcmp, as their data() may be null.
template <typename A, typename B>
bool SameBits(const A& a, const B& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace

// The regular flag is the expected answer for all piece counts alike: whether a block is taken may
// depend on its text and count, not on where it is cut.
TEST(TextNumberBlock, EveryCutGivesTheSerialReadersFloatsOrLeavesTheBlockToIt) {
    struct Case {
        const char* name;
        std::string text;
        size_t count;
        bool regular;  // the pieces take it
    } cases[] = {
        {"plain and signed", "1 -2.5 +3 .25 -.5 007.50 123456789.5 0.000001 16777217 3.4028235e38\n", 10, true},
        {"exponents, inf, nan", "1e3 2.5E-2 -1e-3 nan inf -inf INF NaN 1e50 -1e50 1e-50\n", 11, true},
        {"CRLF lines", "1.25 2.5\r\n3.75 4\r\n5 6\r\n", 6, true},
        {"tabs and blank lines", "\t1\v2\f3\n\n\n  4 \t 5\r\n", 5, true},
        {"leading white space", "\n\n   0.5 0.25\n", 2, true},
        {"more numbers than needed, then junk", "1 2 3\n4 x y\n", 4, true},
        {"no white space at the end", "10.5 20.25", 2, true},
        {"a block that ends early", "1 2\n3 4\n5\n", 6, false},
        {"a block cut inside a number", "1.5 2.5 3.", 4, false},
        {"empty", "", 1, false},
        {"a bad token on the third line", "1 2\n3 4\nx 6\n", 6, false},
        {"a lone sign", "1 - 2\n", 3, false},
        {"a number run into the next", "1.5-2 3\n", 3, false},
        {"a number run into a comma", "1.5, 3\n", 2, false},
        {"a number run into letters", "12abc 3\n", 2, false},
        {"a token longer than the pieces take",
         "0.00000000000000000000000000000000000000000000012345 2\n", 2, false},
    };
    for (const Case& c : cases) {
        std::vector<float> serial;
        const bool serialWhole = SerialRead(c.text, c.count, serial);
        // A block the pieces take is one the serial reader reads whole.
        if (c.regular) {
            ASSERT_TRUE(serialWhole) << c.name;
        }
        // Runs to one piece more than the text has bytes, so more pieces than characters are asked
        // for too. The empty text is still tried once, with one piece.
        for (size_t pieces = 1; pieces <= c.text.size() + 1; ++pieces) {
            // No case holds the number -7, so an element left unwritten shows up in the comparison
            // with the serial floats.
            std::vector<float> ours(c.count, -7.0f);
            size_t used = 0;
            const bool taken = TextNumberBlock::Read(c.text.data(), c.text.size(), c.count, ours.data(), used, pieces);
            EXPECT_EQ(c.regular, taken) << c.name << ", " << pieces << " pieces";
            if (taken) {
                EXPECT_TRUE(SameBits(serial, ours)) << c.name << ", " << pieces << " pieces";
                // Just past the last number read, the rest unread.
                EXPECT_EQ(serial.size(), c.count);
                // For "1 2 3\n4 x y\n" and a count of 4, used may be 7, the blank after the 4,
                // which leaves the junk unread. The cast is needed because isspace takes no
                // negative char values.
                EXPECT_TRUE(used == c.text.size() || std::isspace(static_cast<unsigned char>(c.text[used])))
                    << c.name << ", " << pieces << " pieces";
            }
        }
    }
}

TEST(TextNumberBlock, ManyNumbersCutAnywhereMatchTheSerialReader) {
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string text;
    const size_t count = 20000;
    char buf[64];
    for (size_t i = 0; i < count; ++i) {
        const double v = std::uniform_real_distribution<double>(-5000.0, 5000.0)(random);
        // Between 0 and 8 decimals, and about one number in ten in exponent form, so the lengths
        // vary and cuts fall at many different places within numbers.
        const int digits = int(random() % 9);
        const int kind = int(random() % 10);
        if (kind == 0)
            std::snprintf(buf, sizeof buf, "%.*e", digits, v);
        else
            std::snprintf(buf, sizeof buf, "%.*f", digits, v);
        text += buf;
        // Line ends are mixed: CRLF after each 97th number, LF after each 13th, else a blank.
        // Where both fall together, as at i = 1260, CRLF wins.
        text += (i % 97 == 96) ? "\r\n" : (i % 13 == 12 ? "\n" : " ");
    }
    std::vector<float> serial;
    ASSERT_TRUE(SerialRead(text, count, serial));
    for (size_t pieces : {1, 2, 3, 7, 15, 64, 1000, 19999}) {
        std::vector<float> ours(count);
        size_t used = 0;
        ASSERT_TRUE(TextNumberBlock::Read(text.data(), text.size(), count, ours.data(), used, pieces)) << pieces;
        EXPECT_TRUE(SameBits(serial, ours)) << pieces;
        // The text holds exactly count numbers, so used must be one past the last character that
        // is not white space; the blank after it is left.
        EXPECT_EQ(text.find_last_not_of(" \r\n") + 1, used) << pieces;
    }
}

namespace {

// A FULLGRID block of cols x rows heights, large enough to be read on every
// core, with line ends eol.
std::string GridText(int cols, int rows, const char* eol) {
    std::string text;
    char buf[32];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // The first word of a row has no blank before it, so a row of cols words holds cols -
            // 1 blanks, which the search for a column below counts on. Row 2, column 3 gives 100 +
            // 0.74 + 3.39 + 0.06 = 104.19.
            std::snprintf(buf, sizeof buf, c ? " %.2f" : "%.2f", 100.0 + r * 0.37 + c * 1.13 + (r * c % 7) * 0.01);
            text += buf;
        }
        text += eol;
    }
    return text;
}

// What ReadNodeData returned, and all it wrote to the error stream meanwhile.
struct GridRead {
    int answer;
    std::string messages;
};

// Fills g from text as one full grid. The sizes are set before AllocateArrays, which is given none
// itself. The caller owns g and looks at its heights and range afterwards.
GridRead ReadGrid(GutmGrid& g, int cols, int rows, const std::string& text) {
    g.cols = cols;
    g.rows = rows;
    g.cellSize = 10.0f;
    g.shape = GutmGrid::FullGrid;
    EXPECT_EQ(0, g.AllocateArrays());
    FILE* f = StreamOf(text);
    testing::internal::CaptureStderr();
    const int answer = g.ReadNodeData(f, "big.gutm");
    const std::string messages = testing::internal::GetCapturedStderr();
    std::fclose(f);
    return {answer, messages};
}

}  // namespace

TEST(GutmGrid, LargeBlocksReadOnEveryCoreAsTheSerialReaderReadsThem) {
    const int cols = 300, rows = 300;
    struct Case {
        const char* name;
        std::string text;
        int answer;
        const char* message;  // a part of what the error stream says, "" for nothing
    };
    std::string lf = GridText(cols, rows, "\n");
    // A block no larger than this limit could pass the cases below without being read in pieces at
    // all.
    ASSERT_GT(lf.size(), GutmGrid::ParallelBlockBytes);
    // A word that is no number at row 150, column 7 (the 45007th value, on
    // the 151st line of the block).
    std::string bad = lf;
    size_t at = 0;
    // Passing 150 line ends leads to row 150 and passing seven blanks to its column 7, so 150 *
    // 300 + 7 = 45007 good values stand before the x.
    for (int line = 0; line < 150; ++line) at = bad.find('\n', at) + 1;
    for (int word = 0; word < 7; ++word) at = bad.find(' ', at) + 1;
    bad.replace(at, bad.find(' ', at) - at, "x");
    // Cut inside a number: every word left is a number.
    const std::string cut = lf.substr(0, lf.size() - 3000 - 2);
    // Counts the starts of words: a character that is not white space and is the first of the text
    // or follows white space. The shortened last word counts too, since it still reads as a
    // number.
    size_t words = 0;
    for (size_t i = 0; i < cut.size(); ++i) words += !std::isspace((unsigned char)cut[i]) && (i == 0 || std::isspace((unsigned char)cut[i - 1]));
    // The case below keeps just a pointer to this text, so the string has to live as long as the
    // cases.
    const std::string cutMessage = "The node data of big.gutm end after " + std::to_string(words) +
                                   " values, before the grid of 300 x 300 nodes is full\n";
    std::string nonFinite = lf;
    // The first height, 100.00, becomes the one hole the message must count.
    nonFinite.replace(0, nonFinite.find(' '), "nan");
    const Case cases[] = {
        {"LF lines", lf, 0, ""},
        {"CRLF lines", GridText(cols, rows, "\r\n"), 0, ""},
        {"more than the grid holds", lf + "1 2 3\n", 0, ""},
        {"a bad word on a known line", bad, 1,
         "The node data of big.gutm end after 45007 values, before the grid of 300 x 300 nodes is full\n"},
        {"a block cut short", cut, 1, cutMessage.c_str()},
        {"a hole", nonFinite, 0, "1 heights of big.gutm are non-finite numbers (nan or inf) and are taken as holes\n"},
    };
    for (const Case& c : cases) {
        GutmGrid g;
        const GridRead got = ReadGrid(g, cols, rows, c.text);
        EXPECT_EQ(c.answer, got.answer) << c.name;
        // With no message expected, the error stream must be empty altogether; otherwise the text
        // may stand among others.
        if (*c.message)
            EXPECT_NE(std::string::npos, got.messages.find(c.message)) << c.name << "\n--- got:\n" << got.messages;
        else
            EXPECT_EQ("", got.messages) << c.name;
        if (c.answer != 0) continue;
        // The serial reader's heights, bit for bit, and their range.
        std::vector<float> serial;
        ASSERT_TRUE(SerialRead(c.text, size_t(cols) * rows, serial));
        // The start values lie outside the heights of GridText, which run from 100 to about 549,
        // so the first finite one replaces both.
        float low = 1e8f, high = -1e8f;
        for (float& v : serial) {
            // A hole is expected as height 0 but must not enter the range: with the first height
            // nan, the lowest is 100.37 from row 1, column 0, not 0.
            if (!std::isfinite(v)) {
                v = 0.0f;
                continue;
            }
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_TRUE(SameBits(serial, g.heights)) << c.name;
        EXPECT_EQ(high, g.maxHeight) << c.name;
        EXPECT_EQ(low, g.minHeight) << c.name;
    }
}
