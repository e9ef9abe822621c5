// The movie decoder's shared frame buffer and the lines of its control
// socket: the triple buffer hands the viewer only whole frames and never the
// slot the decoder fills, words the decoder spoiled in the buffer are
// ignored, and its replies are parsed strictly (a table of lines).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "helpers/MovieFrames.h"
#include "helpers/MovieProtocol.h"

namespace {

// Both sides over one block of memory, as the two processes map one file.
struct SharedFrames {
    explicit SharedFrames(int w, int h) : memory(MovieFrames::BytesFor(w, h)) {
        EXPECT_TRUE(viewer.Attach(memory.data(), memory.size(), w, h));
        viewer.Initialize();
        EXPECT_TRUE(decoder.Attach(memory.data(), memory.size(), w, h));
        EXPECT_TRUE(decoder.HeaderMatches());
    }
    // The decoder paints a whole frame of value v and publishes it.
    void Decode(uint8_t v) {
        std::memset(decoder.Back(), v, decoder.FrameBytes());
        decoder.Publish();
    }
    uint32_t& Word(int i) { return reinterpret_cast<uint32_t*>(memory.data())[i]; }
    std::vector<uint8_t> memory;
    MovieFrames viewer, decoder;
};

TEST(MovieFrames, SizesAreBoundedAndTheFileMustHoldThem) {
    EXPECT_EQ(MovieFrames::BytesFor(352, 240), MovieFrames::HeaderBytes + 3u * 352 * 240 * 4);
    for (const auto& wh : std::vector<std::pair<int, int>>{{0, 240}, {352, 0}, {-1, 5}, {4096, 16}, {16, 1 << 30}})
        EXPECT_EQ(MovieFrames::BytesFor(wh.first, wh.second), 0u) << wh.first << " x " << wh.second;
    std::vector<uint8_t> small(MovieFrames::BytesFor(16, 16) - 1);
    MovieFrames frames;
    EXPECT_FALSE(frames.Attach(small.data(), small.size(), 16, 16));
    EXPECT_FALSE(frames.Attached());
    EXPECT_EQ(frames.TakeFresh(), nullptr);
    EXPECT_FALSE(frames.DecoderPlaying());
}

TEST(MovieFrames, TheViewerTakesTheNewestWholeFrameAndNeverTheDecodersSlot) {
    SharedFrames s(8, 4);
    EXPECT_EQ(s.viewer.TakeFresh(), nullptr);  // nothing decoded yet
    s.Decode(1);
    s.Decode(2);  // two frames before the viewer looks: it sees the newer
    const uint8_t* frame = s.viewer.TakeFresh();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[0], 2);
    EXPECT_EQ(s.viewer.TakeFresh(), nullptr);  // no new frame since
    for (uint8_t v = 3; v < 30; ++v) {
        s.Decode(v);
        // The slot the decoder fills next is never the one the viewer holds.
        EXPECT_NE(s.decoder.Back(), s.viewer.Held());
        frame = s.viewer.TakeFresh();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame[s.viewer.FrameBytes() - 1], v);
        std::memset(s.decoder.Back(), 0xEE, s.decoder.FrameBytes());  // the next one, half done
        EXPECT_EQ(s.viewer.Held()[0], v);
    }
}

TEST(MovieFrames, SpoiledWordsAreIgnoredAndTheStateIsClamped) {
    SharedFrames s(8, 4);
    s.Decode(7);
    ASSERT_NE(s.viewer.TakeFresh(), nullptr);
    // Header words: magic, version, width, height, middle, playing, frame.
    for (uint32_t spoiled : {3u | 0x100u, 0xFFFFFFFFu, 0x1FFu, 0x80000100u}) {
        s.Word(4) = spoiled;
        EXPECT_EQ(s.viewer.TakeFresh(), nullptr) << spoiled;
        EXPECT_EQ(s.viewer.Held()[0], 7);
    }
    s.Word(5) = 2;
    EXPECT_FALSE(s.viewer.DecoderPlaying());
    s.Word(5) = 1;
    EXPECT_TRUE(s.viewer.DecoderPlaying());
    s.Word(6) = 0xFFFFFFFFu;
    EXPECT_EQ(s.viewer.DecoderFrame(), 0x7FFFFFFF);
    // A header of another size is not the decoder's.
    s.Word(2) = 9;
    EXPECT_FALSE(s.decoder.HeaderMatches());
}

TEST(MovieProtocol, RepliesAreParsedStrictly) {
    const struct {
        const char* line;
        MovieReply::Kind kind;
        int width, height, audio;
        const char* reason;
        const char* text;
    } cases[] = {
        {"ok", MovieReply::OK, 0, 0, 0, "", ""},
        {"ok now", MovieReply::BAD, 0, 0, 0, "", ""},
        {"size 352 240", MovieReply::SIZE, 352, 240, 0, "", ""},
        {"size 4095 4095", MovieReply::SIZE, 4095, 4095, 0, "", ""},
        {"size 4096 240", MovieReply::BAD, 0, 0, 0, "", ""},
        {"size 352", MovieReply::BAD, 0, 0, 0, "", ""},
        {"size 352 240 0", MovieReply::BAD, 0, 0, 0, "", ""},
        {"size +352 240", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready 352 240 0", MovieReply::READY, 352, 240, 0, "", ""},
        {"ready 352 240 2", MovieReply::READY, 352, 240, 2, "", ""},
        {"ready 352 240 3", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready 0 240 0", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready 4096 240 0", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready -1 240 0", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready 99999999999 240 0", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready 352 240", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready 352 240 0 1", MovieReply::BAD, 0, 0, 0, "", ""},
        {"ready 35x 240 0", MovieReply::BAD, 0, 0, 0, "", ""},
        {"refused nopicture", MovieReply::REFUSED, 0, 0, 0, "nopicture", ""},
        {"refused decoder Bad\x01 stream\xFF", MovieReply::REFUSED, 0, 0, 0, "decoder", "Bad? stream?"},
        {"refused check is cut short", MovieReply::REFUSED, 0, 0, 0, "check", "is cut short"},
        {"refused because", MovieReply::BAD, 0, 0, 0, "", ""},
        {"", MovieReply::BAD, 0, 0, 0, "", ""},
        {"OK", MovieReply::BAD, 0, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        const MovieReply r = ParseMovieReply(c.line);
        EXPECT_EQ(r.kind, c.kind) << c.line;
        EXPECT_EQ(r.width, c.width) << c.line;
        EXPECT_EQ(r.height, c.height) << c.line;
        EXPECT_EQ(r.audio, c.audio) << c.line;
        EXPECT_EQ(r.reason, c.reason) << c.line;
        EXPECT_EQ(r.text, c.text) << c.line;
    }
    EXPECT_EQ(PrintableMovieText(std::string(500, 'x')).size(), 200u);
}

TEST(MovieProtocol, LinesAreCutAtTheirBoundAndRequestsCarryAnyName) {
    MovieLineReader reader;
    reader.Add("ok\nready 1", 10);
    std::string line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "ok");
    EXPECT_FALSE(reader.Next(line));
    reader.Add(" 2 0\n", 5);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(ParseMovieReply(line).kind, MovieReply::READY);
    // An endless line: cut, bad, and what is kept stays bounded.
    const std::string endless(100000, 'a');
    for (int i = 0; i < 10; ++i) reader.Add(endless.data(), endless.size());
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.size(), MovieLineLimit + 1);
    EXPECT_EQ(ParseMovieReply(line).kind, MovieReply::BAD);

    const std::string name = "/tmp/a movie\nwith \"odd\" {name}.mpg";
    const std::string request = MovieRequest(name);
    MovieLineReader side;
    side.Add(request.data(), request.size());
    ASSERT_TRUE(side.Next(line));
    ASSERT_EQ(ParseMovieRequestLine(line), name.size());
    std::string path;
    ASSERT_TRUE(side.TakeBytes(name.size(), path));
    EXPECT_EQ(path, name);
    EXPECT_EQ(request.compare(0, 16, "kv-movie 1 open "), 0) << request;
    EXPECT_EQ(ParseMovieRequestLine("kv-movie 1 open 12"), 12u);
    // Without the version, or of another, a request is none.
    for (const char* bad : {"open", "open 0", "open 4097", "open -3", "open 12 x", "close 12", "open 12",
                            "kv-movie 2 open 12", "kv-movie 1open 12", "kv-movie 1", "kv-movie 1 open",
                            "kv-movie 1 open 0", "kv-movie 1 open 4097", "kv-movie 1 open -3", "kv-movie 1 open 12 x",
                            "kv-movie 1 close 12", "kv-movie 10 open 12"})
        EXPECT_EQ(ParseMovieRequestLine(bad), 0u) << bad;
}

}  // namespace
