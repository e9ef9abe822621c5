// Stream description files, the sounding file readers, the record step by
// handler name and the swath ring.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "soundings/SoundingFileReaders.h"
#include "soundings/SoundingGridder.h"
#include "soundings/StreamDescription.h"
#include "soundings/SwathBuffer.h"
#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"
#include "TestFiles.h"

namespace {

// A file holding text in a scratch directory of its own; removed with the
// object.
struct TextFile {
    // Writes the text to disk while the object is being built, so the file exists as soon as the
    // constructor ends and path holds the name that Write returned.
    explicit TextFile(const std::string& text) : path(dir.Write("text", text)) {}
    // Each call opens a new handle at the start of the file, or gives null if fopen fails; the
    // caller has to close it.
    FILE* Open() const { return std::fopen(path.c_str(), "r"); }

    // Must stay declared before path: members are initialised in the order of declaration, and the
    // initialiser of path already writes through dir.
    ScratchDir dir;
    std::string path;
};

// Writes text to a scratch file, reads one description from it and returns that by value, since
// the file is gone once this returns. The result of Read goes to found when the caller passes one;
// the description comes back either way, so a test can check the defaults left by a failed read.
StreamDescription Describe(const std::string& text, const char* begin, bool* found = nullptr)
{
    TextFile file(text);
    FILE* f = file.Open();
    StreamDescription d;
    const bool ok = d.Read(f, begin);
    if (found) *found = ok;
    if (f) std::fclose(f);
    return d;
}

TEST(StreamDescription, KeywordsAfterBeginLine)
{
    bool found = false;
    // One text covers several cases at once: a % comment and a HANDLER ahead of the header, a
    // keyword given twice, a line ending in CRLF among LF ones, and a last line that is cut off.
    const StreamDescription d = Describe("% a comment\nHANDLER min\nBEGIN SOUNDING_STREAM\n"
                                         "FNAME data/points.xyz\nFTYPE utmxyz\nRESOLUTION 2.5\n"
                                         "HANDLER sa\nHANDLER swa\nPOSITIVE_DEPTH 1\nDEVICE sonar\n"
                                         "RADIUS 4\r\nRADIUS 7",
                                         "BEGIN SOUNDING_STREAM", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(d.fileName, "data/points.xyz");
    EXPECT_EQ(d.fileType, "utmxyz");
    EXPECT_DOUBLE_EQ(d.resolution, 2.5);
    EXPECT_EQ(d.handler, "swa");  // the later line wins; the one before BEGIN is skipped
    EXPECT_EQ(d.positiveDepth, 1);
    EXPECT_DOUBLE_EQ(d.radius, 4);  // a last line without a line end is not read
}

TEST(StreamDescription, DefaultsAndMissingBegin)
{
    // Starts as the opposite of the expected result, so the check below fails unless the call
    // really writes it. The same holds for the true left over from the second read when the third
    // one runs.
    bool found = true;
    StreamDescription d = Describe("FNAME x\nRESOLUTION 3\n", "BEGIN SOUNDING_STREAM", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(d.fileName, "");
    // The text asks for RESOLUTION 3, but without its header nothing is taken, so the default of
    // 1.0 stands.
    EXPECT_DOUBLE_EQ(d.resolution, 1.0);
    EXPECT_DOUBLE_EQ(d.radius, 0.0);
    EXPECT_EQ(d.positiveDepth, 0);
    // The swath header is its own; CRLF line ends still match it.
    d = Describe("BEGIN SWATH_STREAM\r\nFNAME s.txt\r\nLAT 12.5\r\n", "BEGIN SWATH_STREAM", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(d.fileName, "s.txt");
    // A header of the other kind does not count: the sounding header is in the file, the swath
    // header is asked for, and the read fails.
    d = Describe("BEGIN SOUNDING_STREAM\nFNAME a\n", "BEGIN SWATH_STREAM", &found);
    EXPECT_FALSE(found);
}

// Lines are at most 499 characters: a longer one is not read cut short.
TEST(StreamDescription, OverLongLinesAreIgnored)
{
    // "FNAME " is 6 characters, so 6 + 493 = 499, the longest line that is still read.
    const std::string fits = "FNAME " + std::string(493, 'a');      // 499 characters
    const std::string tooLong = "FNAME " + std::string(600, 'b');
    // "HANDLER " is 8 characters, so 8 + 491 = 499: the line is within the length limit and only
    // its missing line end and its long word count against it.
    const std::string lastLong = "HANDLER " + std::string(491, 'c');  // 499, no line end
    testing::internal::CaptureStderr();
    StreamDescription d = Describe("BEGIN SOUNDING_STREAM\n" + fits + "\n" + tooLong + "\nRESOLUTION 3\n" + lastLong,
                                   "BEGIN SOUNDING_STREAM");
    const std::string err = testing::internal::GetCapturedStderr();
    // A file name may fill the line: the limit of 99 characters tested below for HANDLER and FTYPE
    // words does not apply to FNAME.
    EXPECT_EQ(d.fileName, std::string(493, 'a')) << d.fileName.size();
    // The whole of the overlong line is skipped, not just its first 499 characters, so reading
    // picks up again at the start of the RESOLUTION line.
    EXPECT_DOUBLE_EQ(d.resolution, 3);
    // Two rules keep this empty: the line has no line end, and its word of 491 characters is
    // longer than the 99 allowed for a handler.
    EXPECT_EQ(d.handler, "");
    EXPECT_NE(err.find("a line longer than 499 characters is ignored: FNAME bbb"), std::string::npos) << err;
    // A word longer than 99 characters is not taken cut short either.
    testing::internal::CaptureStderr();
    // The HANDLER word is well over the limit with 120 characters, the FTYPE word just over it
    // with 100.
    d = Describe("BEGIN SOUNDING_STREAM\nHANDLER sa\nHANDLER " + std::string(120, 's') + "\nFTYPE " +
                     std::string(100, 'u') + "\n",
                 "BEGIN SOUNDING_STREAM");
    const std::string words = testing::internal::GetCapturedStderr();
    // A refused word leaves the field as it was, so the value of the earlier HANDLER line
    // survives.
    EXPECT_EQ(d.handler, "sa");
    // No earlier FTYPE line was given, so the refused word leaves the empty default.
    EXPECT_EQ(d.fileType, "");
    EXPECT_NE(words.find("a HANDLER word longer than 99 characters is ignored"), std::string::npos) << words;
    EXPECT_NE(words.find("a FTYPE word longer than 99 characters is ignored"), std::string::npos) << words;
    // CRLF line ends of a long line before the header change nothing.
    d = Describe(std::string(700, 'x') + "\r\nBEGIN SWATH_STREAM\r\nFNAME s.txt\r\n", "BEGIN SWATH_STREAM");
    EXPECT_EQ(d.fileName, "s.txt");
}

// Checks the mapping from handler name to record kind, then what Grid does with a kind: None
// changes nothing, Shallowest keeps the highest z, Weighted reaches the cells around the sounding.
TEST(SoundingGridder, HandlerNamesChooseRecords)
{
    struct Case {
        const char* name;
        // "min" is the one name in the table whose result depends on this flag: Shallowest when it
        // is set, None when it is not. The names are case sensitive, so "S" gives None.
        bool allowMin;
        SoundingGridder::Kind kind;
    } cases[] = {
        {"s", false, SoundingGridder::Median},   {"sa", false, SoundingGridder::Mean},
        {"min", true, SoundingGridder::Shallowest}, {"min", false, SoundingGridder::None},
        {"swa", false, SoundingGridder::Weighted}, {"S", true, SoundingGridder::None},
        {"", true, SoundingGridder::None},
    };
    for (const Case& c : cases) EXPECT_EQ(SoundingGridder::KindOf(c.name, c.allowMin), c.kind) << c.name;

    ZEB_QuadTree tree(1.0);
    // Grid takes the tree, the kind, the radius and then x, y and z. With None it returns false
    // and the tree stays without levels.
    EXPECT_FALSE(SoundingGridder::Grid(tree, SoundingGridder::None, 0, 0, 0, 1));
    EXPECT_EQ(tree.TopLevel(), 0);
    EXPECT_TRUE(SoundingGridder::Grid(tree, SoundingGridder::Shallowest, 0, 0, 0, -4));
    EXPECT_TRUE(SoundingGridder::Grid(tree, SoundingGridder::Shallowest, 0, 0.1f, 0, -2));
    // Depths are negative, so the shallowest sounding is the one with the larger z: of -4 and -2
    // the root holds -2.
    EXPECT_DOUBLE_EQ(tree.Root()->value, -2);
    // A weighted sounding spreads over the cells within its radius.
    ZEB_QuadTree wide(1.0);
    SoundingGridder::Grid(wide, SoundingGridder::Weighted, 0.5, 0, 0, 3);
    // The same point as above, now with a radius of 1.5 in place of 0.5.
    SoundingGridder::Grid(wide, SoundingGridder::Weighted, 1.5, 0, 0, 3);
    // The points one unit to either side of the sounding lie within its radius of 1.5, so both
    // have a cell although no sounding was placed there.
    EXPECT_NE(wide.FindBaseCell(1, 0), nullptr);
    EXPECT_NE(wide.FindBaseCell(-1, 0), nullptr);
    // A lookup need not name the exact position of a cell: with a cell size of 1, y 1.2 and y 1
    // give the same result.
    EXPECT_EQ(wide.FindBaseCell(1, 1.2), wide.FindBaseCell(1, 1));
}

// Triples are read number by number, not line by line, until something that is not a number or the
// end of the file stops the loop. The broken flag tells these endings apart.
TEST(SoundingFileReaders, UtmXyzStopsAtText)
{
    // The line ends fall at odd places on purpose: the second line holds one triple and the first
    // two numbers of the next, whose third number, -7, opens the last line. The 1 2 3 after abc
    // would be a fourth triple if reading went on past the text.
    for (const char* text : {"100 200 -5\n 101.5 201 -6 102 202\n-7 abc 1 2 3\n",
                             "100 200 -5\r\n 101.5 201 -6 102 202\r\n-7 abc 1 2 3\r\n"}) {
        TextFile file(text);
        FILE* f = file.Open();
        ASSERT_NE(f, nullptr);
        double t[3];
        std::vector<double> zs;
        bool broken = false;
        while (ReadUtmXyzTriple(f, t, &broken)) zs.push_back(t[2]);
        std::fclose(f);
        ASSERT_EQ(zs.size(), 3u);
        EXPECT_DOUBLE_EQ(zs[2], -7);
        EXPECT_TRUE(broken);  // text, not the end of the file
    }
    // A clean end, and a last triple cut short.
    for (const auto& c : {std::make_pair("1 2 3\n", false), std::make_pair("1 2 3\n4 5", true)}) {
        TextFile file(c.first);
        FILE* f = file.Open();
        ASSERT_NE(f, nullptr);
        double t[3];
        // Starts as the opposite of what is expected, so the reader has to set it in both cases.
        bool broken = !c.second;
        // The body is empty because only the flag left by the last, failing call matters. "4 5"
        // lacks its third number and counts as broken; a file that ends after a whole triple does
        // not.
        while (ReadUtmXyzTriple(f, t, &broken)) {
        }
        std::fclose(f);
        EXPECT_EQ(broken, c.second) << c.first;
    }
}

// Each call reads one block: position, attitude, a count and that many soundings. One SwathBlock
// is reused for all calls, so the checks also show that nothing of an earlier block is left in it.
TEST(SoundingFileReaders, SwathBlocks)
{
    TextFile file("Pos: (easting northing) 500100 4200200\n"
                  "Attitude: (roll pitch heading heave) 1 2 90 0.5\n"
                  "Soundings: 2\n500090 4200190 -30\n500110 4200210 -31.5\n"
                  "Pos: (easting northing) 500101 4200201\n"
                  "Attitude: (roll pitch heading heave) 0 0 91 0\n"
                  "Soundings: 0\n"
                  "Pos: (easting northing) 1 2\nAttitude: (roll pitch heading heave) 0 0 0 0\nSoundings: -3\n");
    FILE* f = file.Open();
    ASSERT_NE(f, nullptr);
    double e = 0, n = 0;
    ASSERT_TRUE(ReadSwathPosition(f, e, n));
    EXPECT_DOUBLE_EQ(e, 500100);
    EXPECT_DOUBLE_EQ(n, 4200200);
    // ReadSwathPosition has moved past the first Pos line, and a block begins with that line, so
    // the file must go back to its start.
    std::rewind(f);
    SwathBlock block;
    ASSERT_TRUE(ReadSwathBlock(f, block));
    EXPECT_FLOAT_EQ(block.heading, 90);
    EXPECT_FLOAT_EQ(block.heave, 0.5f);
    ASSERT_EQ(block.soundings.size(), 2u);
    EXPECT_DOUBLE_EQ(block.soundings[1][2], -31.5);
    ASSERT_TRUE(ReadSwathBlock(f, block));  // zero soundings is a block
    // The block held two soundings from the call before; the reader has emptied it.
    EXPECT_TRUE(block.soundings.empty());
    EXPECT_DOUBLE_EQ(block.easting, 500101);
    bool broken = false;
    EXPECT_FALSE(ReadSwathBlock(f, block, &broken));  // a negative count is refused
    EXPECT_TRUE(broken);
    std::fclose(f);

    // CRLF line ends read the same; a count larger than the soundings that
    // follow ends the feed at the end of the file.
    TextFile crlf("Pos: (easting northing) 7 8\r\nAttitude: (roll pitch heading heave) 0 0 5 0\r\n"
                  "Soundings: 1\r\n1 2 -3\r\n"
                  "Pos: (easting northing) 9 9\r\nAttitude: (roll pitch heading heave) 0 0 0 0\r\n"
                  "Soundings: 4\r\n1 2 -3\r\n");
    f = crlf.Open();
    ASSERT_NE(f, nullptr);
    // This call does not pass broken, so the flag still holds true from the negative count above.
    ASSERT_TRUE(ReadSwathBlock(f, block));
    EXPECT_DOUBLE_EQ(block.northing, 8);
    ASSERT_EQ(block.soundings.size(), 1u);
    EXPECT_DOUBLE_EQ(block.soundings[0][2], -3);
    EXPECT_FALSE(ReadSwathBlock(f, block, &broken));
    EXPECT_TRUE(broken);  // four soundings announced, one there
    // The flag enters as true, so the false checked below shows that the reader also writes it at
    // a plain end of the file.
    EXPECT_FALSE(ReadSwathBlock(f, block, &broken));
    EXPECT_FALSE(broken);  // then the end of the file
    std::fclose(f);
}

// Both readers take their origin from the file and must tell a missing origin from one that is not
// finite. After a refusal Done is true, so a caller that polls it stops feeding.
TEST(SoundingFileReaders, OriginsThatAreNotFiniteAreRefused)
{
    // found and bad are separate because both are false when the file has no SOL line at all, as
    // in the last case.
    struct Case {
        const char* text;
        bool found;
        bool bad;
    } cases[] = {
        {"SOL E: inf N: 20\n1 2 3 4\n", false, true},
        {"SOL E: 10 N: -inf\n1 2 3 4\n", false, true},
        {"SOL E: nan N: 20\n1 2 3 4\n", false, true},
        {"SOL E: 10 N: 20\n1 2 3 4\n", true, false},
        {"1 2 3 4\n", false, false},
    };
    for (const Case& c : cases) {
        TextFile file(c.text);
        ResonExportReader reader;
        ASSERT_TRUE(reader.Open(file.path));
        float e = 0, n = 0;
        EXPECT_EQ(c.found, reader.FindOrigin(e, n)) << c.text;
        EXPECT_EQ(c.bad, reader.BadOrigin()) << c.text;
        // A reader without an origin is finished, whether the origin was bad or absent; with a
        // good one the soundings are still to come.
        EXPECT_EQ(!c.found, reader.Done()) << c.text;
    }
    struct LatLongCase {
        const char* text;
        bool bad;
    } latLong[] = {
        {"nan 20 3\n1 2 3\n", true},
        {"10 inf 3\n1 2 3\n", true},
        {"10 20 nan\n1 2 3\n", false},  // the first depth places nothing
        {"10 20 3\n1 2 3\n", false},
    };
    for (const LatLongCase& c : latLong) {
        TextFile file(c.text);
        LatLongReader reader;
        float first[3];
        // Open succeeds even when the first line gives a bad origin; the refusal shows only in
        // BadOrigin and Done.
        ASSERT_TRUE(reader.Open(file.path, first));
        EXPECT_EQ(c.bad, reader.BadOrigin()) << c.text;
        EXPECT_EQ(c.bad, reader.Done()) << c.text;
    }
}

TEST(SoundingFileReaders, ResonBlocksOneAtATime)
{
    // The origin comes after two lines of header text. Each sounding line carries a fourth number,
    // which the sink does not receive.
    TextFile file("Reson export\nheader line\nSOL E: 500000.5 N: 4100000\n"
                  "500001 4100002 -20 7\n500003 4100004 -21 8\n"
                  "-- next ping --\n\n"
                  "500000.5 4100000 -22 9\n");
    ResonExportReader reader;
    ASSERT_TRUE(reader.Open(file.path));
    float e = 0, n = 0;
    ASSERT_TRUE(reader.FindOrigin(e, n));
    // The comparison loses nothing to rounding: near 500000 the spacing of float values is 1/32,
    // so 500000.5 is held exactly.
    EXPECT_FLOAT_EQ(e, 500000.5f);
    EXPECT_FLOAT_EQ(n, 4100000.0f);
    std::vector<std::array<float, 3>> got;
    auto sink = [&](float x, float y, float z) { got.push_back({x, y, z}); };
    // True means that more of the file is left. Here the separator line ended the block after two
    // soundings.
    EXPECT_TRUE(reader.ReadBlock(sink));
    EXPECT_EQ(got.size(), 2u);
    // The separator and the empty line after it make no empty block in between: this call reaches
    // the last sounding at once.
    EXPECT_FALSE(reader.ReadBlock(sink));  // the last block ends with the file
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[2][2], -22);
    EXPECT_TRUE(reader.Done());
    EXPECT_FALSE(reader.ReadBlock(sink));
    EXPECT_EQ(got.size(), 3u);

    // A line longer than 999 characters is no sounding and ends its block;
    // CRLF line ends read as LF ones.
    TextFile longLine("SOL E: 10 N: 20\r\n1 2 3 4\r\n5 6 7 " + std::string(1200, '8') + "\r\n9 10 11 12\r\n");
    // The long line has 6 + 1200 = 1206 characters and opens with 5 6 7, so it would pass for a
    // sounding if it were cut short and read.
    ResonExportReader wide;
    ASSERT_TRUE(wide.Open(longLine.path));
    ASSERT_TRUE(wide.FindOrigin(e, n));
    EXPECT_FLOAT_EQ(n, 20);
    got.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(wide.ReadBlock(sink));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than 999 characters"), std::string::npos);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(wide.ReadBlock(sink));
    ASSERT_EQ(got.size(), 2u);
    // 11 is the z of the line after the long one, so reading went on at a true line start and not
    // within the run of 8s.
    EXPECT_FLOAT_EQ(got[1][2], 11);

    ResonExportReader missing;
    EXPECT_FALSE(missing.Open("/nonexistent/export.pts"));
    TextFile noOrigin("1 2 3 4\n");
    ResonExportReader bare;
    ASSERT_TRUE(bare.Open(noOrigin.path));
    // The search has used up the file, so the ReadBlock that follows finds nothing either.
    EXPECT_FALSE(bare.FindOrigin(e, n));
    EXPECT_FALSE(bare.ReadBlock(sink));
}

// Open takes the first line for itself and hands it back in first; ReadPass sends the later lines
// to the sink, at most as many as asked for per call.
TEST(SoundingFileReaders, LatLongInPassesOfThousandLines)
{
    std::string text = "-70.5 41.25 -10\n";
    // The depths run from 0 to -2498, so the last value seen by the sink tells whether the final
    // line was reached.
    for (int i = 0; i < 2499; ++i) text += "-70.5 41.25 " + std::to_string(-i) + "\n";
    TextFile file(text);
    LatLongReader reader;
    float first[3];
    ASSERT_TRUE(reader.Open(file.path, first));
    EXPECT_FLOAT_EQ(first[0], -70.5f);
    EXPECT_FLOAT_EQ(first[2], -10);
    int count = 0;
    // A depth that no line holds, so a sink that is never called cannot pass the check.
    float last = 1;
    auto sink = [&](float, float, float z) { ++count, last = z; };
    EXPECT_EQ(reader.ReadPass(1000, sink), 1000);
    EXPECT_EQ(reader.ReadPass(1000, sink), 1000);
    EXPECT_FALSE(reader.Done());
    // 2499 lines are left after the first, and two full passes take 2000 of them.
    EXPECT_EQ(reader.ReadPass(1000, sink), 499);
    EXPECT_TRUE(reader.Done());
    EXPECT_EQ(count, 2499);
    EXPECT_FLOAT_EQ(last, -2498);
    EXPECT_EQ(reader.ReadPass(1000, sink), 0);

    // A line without three numbers ends a pass; the next starts after it.
    TextFile broken("1 2 3\n4 5 6\nnot numbers\n7 8 9\n");
    LatLongReader again;
    ASSERT_TRUE(again.Open(broken.path, first));
    count = 0;
    // The result counts the line that ended the pass as well: 4 5 6 reached the sink and "not
    // numbers" did not, which gives 2 here but a count of 1.
    EXPECT_EQ(again.ReadPass(1000, sink), 2);
    EXPECT_EQ(count, 1);
    again.ReadPass(1000, sink);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(again.Done());
}

// The ring has 100 slots and its head moves on before a swath is stored, so swath i lies in slot i
// % 100: the first in slot 1, the 100th in slot 0, the 101st in slot 1 again. The easting is set
// to i to make this visible.
TEST(SwathBuffer, KeepsLastHundredSwaths)
{
    const float offset[3] = {10, 20, 0};
    SwathBuffer buffer(offset, 100);
    EXPECT_TRUE(buffer.Empty());
    const float soundings[3][3] = {{1, 1, -5}, {2, 2, -6}, {3, 3, -7}};
    for (int i = 1; i <= 101; ++i)
        buffer.AddSwath(soundings, i == 101 ? 2 : 3, static_cast<float>(i), 0, 0, 0, 0, 0);
    EXPECT_TRUE(buffer.Full());
    // The head is the slot of the newest swath, not the next free one.
    EXPECT_EQ(buffer.Head(), 1);
    // The first swath sent (slot 1) has been overwritten by the 101st.
    EXPECT_FLOAT_EQ(buffer.Slot(1).easting, 101);
    EXPECT_EQ(buffer.Slot(1).count, 2);
    EXPECT_FLOAT_EQ(buffer.Slot(2).easting, 2);
    EXPECT_FLOAT_EQ(buffer.Slot(0).easting, 100);
    // A swath without soundings is still a record, reusing its storage.
    buffer.AddSwath(soundings, 0, 102, 0, 0, 0, 0, 0);
    // count tells how many soundings are valid. The vector keeps the size 3 from swath 2, so its
    // size must not be used for that.
    EXPECT_EQ(buffer.Slot(2).count, 0);
    EXPECT_EQ(buffer.Slot(2).soundings.size(), 3u);
}

}  // namespace
