// The view of an MPEG file that SMPEG reads: system headers as padding,
// cut packets and headers left out, damaged starts refused.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "TestFiles.h"
#include "textures/MovieMap.h"
#include "helpers/movie/MpegSource.h"
#include "GlSuite.h"

namespace {

// Check takes its input through this callback, so the tests need no file on disk. The lambda holds
// a reference to the string, which must outlive every use of the callback.
MpegSource::ReadAt Reader(const std::string& bytes) {
    return [&bytes](int64_t offset, uint8_t* out, size_t n) -> size_t {
        if (offset < 0 || static_cast<size_t>(offset) >= bytes.size()) return 0;
        // Clamps a read that runs past the end: 10 bytes asked for at offset 20 of a 26-byte
        // string give 6.
        const size_t count = std::min(n, bytes.size() - static_cast<size_t>(offset));
        std::memcpy(out, bytes.data() + offset, count);
        return count;
    };
}

// Asks for the whole view in one read, the file part up to GetEnd and then the tail. Resizing to
// the returned count makes a short read show up as a shorter string.
std::string ViewOf(const MpegSource& source) {
    std::string view(static_cast<size_t>(source.GetEnd()) + source.GetTail().size(), '?');
    view.resize(source.ReadView(0, reinterpret_cast<uint8_t*>(&view[0]), view.size()));
    return view;
}

}  // namespace

TEST(MpegSource, SystemHeadersAreShownAsPaddingAndACutPacketIsLeftOut) {
    // A pack, a system header, one video packet holding a sequence header,
    // a picture and its slices and the end code, then a packet cut short.
    const std::string pack("\0\0\1\xBA\x21\0\1\0\1\x80\0\1", 12);
    // The explicit length is needed because the literal holds zero bytes. The header's own length
    // field says 3, for 9 bytes in all.
    const std::string system("\0\0\1\xBB\0\3\x80\0\1", 9);
    // The size is packed as two 12-bit numbers after the start code: 0B 00 90 reads as 0x0B0 = 176
    // and 0x090 = 144.
    const std::string es = std::string("\0\0\1\xB3\x0B\0\x90\x13\xFF\xFF\xE0\x18", 12) +
                           std::string("\0\0\1\0\0\x0F\xFF\xF8\0\0\1\1\x22\0\0\1\xB7", 17);
    // The length counts the 0x0F byte plus the 29 bytes of es, so it is 30. It is written as one
    // byte, so es must stay below 255 bytes.
    const std::string packet = std::string("\0\0\1\xE0\0", 5) + char(1 + es.size()) + "\x0F" + es;
    // Announces 0x40 = 64 bytes, but only 4 follow.
    const std::string cut = std::string("\0\0\1\xE0\0\x40\x0F", 7) + "abc";
    const std::string file = pack + system + packet + cut;
    MpegSource source;
    ASSERT_EQ(source.Check(Reader(file), static_cast<int64_t>(file.size()), "m.mpg"), "");
    EXPECT_EQ(source.GetKind(), MpegSource::SYSTEM_STREAM);
    EXPECT_EQ(source.GetWidth(), 176);
    EXPECT_EQ(source.GetHeight(), 144);
    // The padding is as long as the system header it replaces, 9 bytes with the length field still
    // 3, so later offsets match the file's.
    EXPECT_EQ(ViewOf(source), pack + std::string("\0\0\1\xBE\0\3\xFF\xFF\xFF", 9) + packet);
    // Read in small pieces, the view is the same.
    std::string pieces;
    // One-byte reads split start codes and the replaced header between calls, so the result must
    // depend on the offset alone.
    for (int64_t at = 0; at < source.GetEnd(); ++at) {
        uint8_t byte = 0;
        ASSERT_EQ(source.ReadView(at, &byte, 1), 1u);
        pieces.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(pieces, ViewOf(source));
}

TEST(MpegSource, VideoStreamCutInAHeaderEndsBeforeItWithAnEndCode) {
    // The slice has no start code after it here; the one each case appends is what completes this
    // picture.
    const std::string start = std::string("\0\0\1\xB3\x0B\0\x90\x13\xFF\xFF\xE0\x18", 12) +
                              std::string("\0\0\1\0\0\x0F\xFF\xF8\0\0\1\1\x22\x33", 14);
    const struct {
        std::string file;
        std::string view;
    } cases[] = {
        // cut in the slices of its second picture: that picture is left out
        {start + std::string("\0\0\1\0\0\x4F\xFF\xF8\0\0\1\1\x44\x55", 14), start + std::string("\0\0\1\xB7", 4)},
        {start + std::string("\0\0\1\0\1", 5), start + std::string("\0\0\1\xB7", 4)},  // in a picture header
        {start + std::string("\0\0\1\xB3\x0B", 5), start + std::string("\0\0\1\xB7", 4)},
        {start + std::string("\0\0\1\xB7", 4), start + std::string("\0\0\1\xB7", 4)},  // its own end code
    };
    for (const auto& c : cases) {
        MpegSource source;
        ASSERT_EQ(source.Check(Reader(c.file), static_cast<int64_t>(c.file.size()), "v.m1v"), "");
        EXPECT_EQ(source.GetKind(), MpegSource::VIDEO_STREAM);
        // An exact comparison, so a doubled end code would fail too.
        EXPECT_EQ(ViewOf(source), c.view);
    }
}

TEST(MpegSource, DamagedStartsAreRefused) {
    const std::string header("\0\0\1\xB3\x0B\0\x90\x13\xFF\xFF\xE0\x18", 12);
    // Ends inside its slice, with no start code following.
    const std::string picture("\0\0\1\0\0\x0F\xFF\xF8\0\0\1\1\x22", 13);
    const struct {
        std::string file;
        const char* message;
    } cases[] = {
        {std::string("\0\0\1\xB3", 4), "cut short or damaged: it has no complete sequence header"},
        {header, "cut short or damaged: it holds no complete picture"},
        {header + std::string("\0\0\1\0\0\x0F", 6), "cut short or damaged: it holds no complete picture"},
        {header + picture, "cut short or damaged: it holds no complete picture"},  // its slices cut
        {std::string("\0\0\1\xB3\0\0\0\x13\xFF\xFF\xE0\x18", 12) + picture, "frames of 0 x 0"},
        {std::string("\0\0\1\xB3\x0B\0\x90\x1F\xFF\xFF\xE0\x18", 12) + picture, "rate code 15"},
        {header + std::string("\0\0\1\xB5\x14", 5) + picture, "is MPEG-2 video"},
        {"ID3\4\0\0", "is MPEG audio, without pictures"},
        {"not a movie", "is not an MPEG movie"},
        {std::string("\0\0\1\xBA\x21\0\1\0\1\x80\0\1\0\0\1\xC0\0\1\x0F", 19), "holds no video stream"},
        {std::string("\0\0\1\xBA\x44\0\4\0\4\1\0\1\x03\xF8", 14), "is an MPEG-2 program stream"},
    };
    for (const auto& c : cases) {
        MpegSource source;
        const std::string problem = source.Check(Reader(c.file), static_cast<int64_t>(c.file.size()), "x.mpg");
        // An accepted file returns an empty string, in which no fragment is found, so it fails
        // here.
        EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        // Searching backwards from position 0 can match only there, which makes this a test that
        // the message starts with the file name.
        EXPECT_EQ(problem.rfind("x.mpg ", 0), 0u) << problem;
    }
}
