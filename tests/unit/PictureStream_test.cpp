// A picture streamed from the decoder process: its rows come from the top
// down as the reader here gives them, the decoder stays no more than the
// lead (and one read of its reader) ahead of what was handed back, and the
// pages handed back really leave the shared memory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "helpers/DecoderClient.h"
#include "helpers/PictureStream.h"
#include "textures/Zb_Raster.h"

namespace {

struct DecoderInUse {
    explicit DecoderInUse(const std::string& executable = KV_DECODE) {
        DecoderClient::Instance().Use(executable, HelperLimits());
    }
    ~DecoderInUse() { DecoderClient::Instance().Stop(); }
};

// Lines in a file (0 when there is none).
int LinesIn(const std::string& path) {
    int lines = 0;
    for (char c : ReadFile(path)) lines += c == '\n';
    return lines;
}

}  // namespace

TEST(PictureStream, RowsComeAsTheReaderHereGivesThemAndGoBackOnceUsed) {
    ScratchDir dir;
    const struct {
        const char* name;
        const char* options;
    } files[] = {
        {"plain.jpg", ""},
        {"strips.tif", "-define tiff:rows-per-strip=3"},
        {"tiles.tif", "-define tiff:tile-geometry=32x32"},
        {"alpha.tif", "-alpha set -channel A -fx 'j/h' +channel -depth 8 -define tiff:rows-per-strip=16"},
    };
    const int width = 257, height = 700, lead = 40, step = 50;
    const size_t rowBytes = size_t(width) * 4;
    for (const auto& file : files) {
        const std::string path = dir.PathOf(file.name);
        const std::string make = "convert -size 257x700 -seed 5 plasma:fractal " + std::string(file.options) + " '" +
                                 path + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        Zb_Raster here;
        testing::internal::CaptureStderr();
        ASSERT_EQ(here.LoadFromFile(path.c_str(), 0), 0) << file.name;
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(here.GetWidth(), width);

        DecoderInUse decoder;
        PictureStream stream;
        testing::internal::CaptureStderr();
        ASSERT_EQ(stream.Open(path), 0) << file.name;
        ASSERT_EQ(stream.Width(), width);
        ASSERT_EQ(stream.Height(), height);
        stream.SetLead(lead);
        // However long it is left, the decoder writes the lead and what its
        // reader reads at once (64 rows of a TIFF), no more.
        usleep(200000);
        const int64_t bound = int64_t(PictureStreamLayout::HeaderBytes + (lead + 64 + 1) * rowBytes + 4096);
        EXPECT_LE(stream.HeldBytes(), bound) << file.name;
        for (int first = height - step;; first = std::max(0, first - step)) {
            const uint8_t* rows = stream.RowsFrom(first);
            ASSERT_NE(rows, nullptr) << file.name;
            const int end = std::min(height, first + step);
            EXPECT_EQ(std::memcmp(rows + first * rowBytes, here.GetData() + first * rowBytes, (end - first) * rowBytes), 0)
                << file.name << " rows from " << first;
            stream.Release(first);
            EXPECT_LE(stream.HeldBytes(), bound + int64_t(step * rowBytes)) << file.name << " rows from " << first;
            if (first == 0) break;
        }
        EXPECT_LE(stream.HeldBytes(), int64_t(PictureStreamLayout::HeaderBytes)) << file.name;
        EXPECT_EQ(stream.Finish(), 0) << file.name;
        testing::internal::GetCapturedStderr();
    }
}

TEST(PictureStream, AFileTheReaderRefusesIsRefusedInItsWords) {
    ScratchDir dir;
    const std::string cut = WriteFile(dir.PathOf("cut.jpg"), std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, 'x'));
    DecoderInUse decoder;
    PictureStream stream;
    testing::internal::CaptureStderr();
    EXPECT_EQ(stream.Open(cut), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Zb_Raster"), std::string::npos) << err;
    EXPECT_EQ(stream.RowsFrom(0), nullptr);
}

TEST(PictureStream, AFileThatStoppedTheDecoderIsNotStreamedAgainUntilItChanges) {
    ScratchDir dir;
    const std::string picture = dir.PathOf("p.jpg");
    ASSERT_EQ(std::system(("convert rose: " + picture).c_str()), 0);
    const std::string runs = dir.PathOf("runs"), crash = dir.PathOf("crash.sh");
    WriteFile(crash, "#!/bin/sh\ncat >/dev/null\necho run >>" + runs + "\nkill -SEGV $$\n");
    chmod(crash.c_str(), 0755);
    DecoderInUse decoder(crash);
    for (int open = 0; open < 2; ++open) {
        PictureStream stream;
        testing::internal::CaptureStderr();
        EXPECT_EQ(stream.Open(picture), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), picture + ": the decoder stopped on this file (SIGSEGV)\n");
    }
    EXPECT_EQ(LinesIn(runs), 1) << "the second open is refused without a decoder";
    WriteFile(picture, "changed");
    PictureStream stream;
    testing::internal::CaptureStderr();
    EXPECT_EQ(stream.Open(picture), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesIn(runs), 2);
}

// Rows waited for on another thread (a texture's band maker) while this one
// watches the decoder: when the decoder ends mid-picture, the watch says so
// and the other thread's wait ends without rows, and Finish says why.
TEST(PictureStream, AWatchedWaitEndsWhenTheDecoderEndsMidPicture) {
    ScratchDir dir;
    const std::string picture = dir.PathOf("p.jpg");
    ASSERT_EQ(std::system(("convert -size 300x900 xc:red " + picture).c_str()), 0);
    // The real decoder, ended once it has written its first rows (the
    // fourth word of the shared memory's header, descriptor 3).
    const std::string cut = dir.PathOf("cut.sh");
    // (The request is handed over on another number: a command put in the
    // background reads /dev/null as its standard input.)
    WriteFile(cut, std::string("#!/bin/sh\nexec 4<&0\n") + KV_DECODE +
                       " <&4 4<&- &\nreal=$!\n"
                       "while kill -0 $real 2>/dev/null; do\n"
                       "  w=$(od -An -t d4 -j 12 -N 4 /dev/fd/3 2>/dev/null | tr -d ' ')\n"
                       "  [ -n \"$w\" ] && [ \"$w\" -ge 1 ] && break\n"
                       "  sleep 0.01\n"
                       "done\n"
                       "kill -KILL $real\ntouch " + dir.PathOf("cut") + "\nexit 3\n");
    chmod(cut.c_str(), 0755);
    DecoderInUse decoder(cut);
    PictureStream stream;
    testing::internal::CaptureStderr();
    const int opened = stream.Open(picture);
    if (opened != 0) {
        const std::string err = testing::internal::GetCapturedStderr();
        FAIL() << err;
    }
    // Its rows are asked for once the decoder is gone.
    for (int i = 0; i < 3000 && access(dir.PathOf("cut").c_str(), F_OK) != 0; ++i) usleep(10000);
    stream.Watched(true);
    std::atomic<bool> done{false};
    const uint8_t* rows = reinterpret_cast<const uint8_t*>(1);
    std::thread maker([&] {
        rows = stream.RowsFrom(0);
        done = true;
    });
    int watches = 0;
    while (stream.Watch() && watches < 6000) {
        usleep(10000);
        ++watches;
    }
    for (int i = 0; i < 500 && !done; ++i) usleep(10000);
    if (!done) {
        ADD_FAILURE() << "the other thread still waits for rows that will not come";
        std::_Exit(1);
    }
    maker.join();
    EXPECT_EQ(rows, nullptr);
    EXPECT_FALSE(stream.Watch());
    stream.Watched(false);
    EXPECT_EQ(stream.Finish(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("exit code 3"), std::string::npos) << err;
}
