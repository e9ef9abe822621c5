// The viewer's own steps of a load in slices: a grid's samples read from
// its file in slices are the same as read whole, and a give-up between two
// slices runs no more of them and leaves no cells.
#include <gtest/gtest.h>
#include <tcl.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestInterp.h"
#include "core/LongWork.h"
#include "core/SlicedWork.h"
#include "helpers/RawGridLayout.h"

namespace {

// A width x height grid of native floats (or int16s) in rows one after
// another from offset on, its layout and its values: rows as SetRows lays
// them, or the whole grid one block (as a GeoTIFF of one strip).
struct RowsFile {
    std::string path;
    RawGridLayout layout;
    std::vector<float> values;
};

RowsFile MakeRows(ScratchDir& dir, const char* name, int width, int height, uint64_t offset, uint64_t gap,
                  bool oneBlock = false, bool int16 = false) {
    RowsFile out;
    std::string bytes(size_t(offset), '\x55');
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            if (int16) {
                const int16_t v = int16_t((r * 7 - c * 3) % 30000);
                out.values.push_back(float(v));
                char word[2];
                std::memcpy(word, &v, 2);
                bytes.append(word, 2);
                continue;
            }
            const float v = float(r) * 1.5f - float(c) * 0.25f;
            out.values.push_back(v);
            char word[4];
            std::memcpy(word, &v, 4);
            bytes.append(word, 4);
        }
        bytes.append(size_t(gap), '\x7f');
    }
    out.path = dir.Write(name, bytes);
    out.layout.sample = int16 ? RawGridLayout::Sample::Int16 : RawGridLayout::Sample::Float32;
    out.layout.width = width;
    out.layout.height = height;
    if (oneBlock) {
        out.layout.blockWidth = width;
        out.layout.blockHeight = height;
        out.layout.blocks = {{0, 0, offset, bytes.size() - offset}};
    } else {
        EXPECT_TRUE(out.layout.SetRows(offset, uint64_t(width) * (int16 ? 2 : 4) + gap));
    }
    const int fd = open(out.path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(RawGridLayout::IdentityOf(fd, out.layout.file));
    close(fd);
    return out;
}

int GiveUpCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    LongWork::GiveUp();
    return TCL_OK;
}

}  // namespace

TEST(SlicedWork, SamplesReadInSlicesAreThoseReadWhole) {
    ScratchDir dir;
    struct Case {
        const char* name;
        int width, height;
        uint64_t gap;  // bytes after each row: rows one block each
        bool oneBlock, int16;
    };
    // Rows that follow one another, rows with gaps between them, and
    // grids of several megabytes in one block (cut into pieces inside it),
    // of floats read straight in and of int16s converted.
    const Case cases[] = {{"rows.bin", 700, 900, 0, false, false},
                          {"gaps.bin", 333, 1201, 12, false, false},
                          {"strip.bin", 1000, 1500, 0, true, false},
                          {"strip16.bin", 999, 1501, 0, true, true}};
    for (const Case& c : cases) {
        RowsFile file = MakeRows(dir, c.name, c.width, c.height, 17, c.gap, c.oneBlock, c.int16);
        for (const size_t slice : {size_t(0), size_t(1), size_t(3)}) {
            SlicedWork::SliceForTests(slice);
            AdoptableArray<float> cells;
            std::string reason;
            bool read;
            {
                SlicedWork steps(file.path);
                read = file.layout.Read(file.path, cells, &reason);
            }
            SlicedWork::SliceForTests(0);
            ASSERT_TRUE(read) << c.name << " slice " << slice << ": " << reason;
            ASSERT_EQ(cells.size(), file.values.size());
            EXPECT_EQ(0, std::memcmp(cells.data(), file.values.data(), file.values.size() * 4))
                << c.name << " slice " << slice;
        }
    }
}

TEST(SlicedWork, AGiveUpBetweenSlicesRunsNoMoreAndLeavesNoCells) {
    TestInterp host;
    Tcl_CreateObjCommand(host, "giveUp", GiveUpCommand, nullptr, nullptr);
    // The second notice (the second slice's percentage) gives the load up,
    // as Escape does through the held input.
    Tcl_Eval(host, "set ::notices {}; proc progressNotice {text} {lappend ::notices $text;"
                   " if {[llength $::notices] == 2} giveUp}");
    SlicedWork::SliceForTests(1);
    {
        std::vector<size_t> ran;
        SlicedWork steps("/some/folder/a.tif");
        EXPECT_FALSE(steps.Slices(10, 1, 1, [&](size_t b, size_t) { ran.push_back(b); }, 0, 100, 1));
        EXPECT_EQ(ran, (std::vector<size_t>{0})) << "slices ran after the give-up";
        EXPECT_STREQ(Tcl_GetVar(host, "::notices", TCL_GLOBAL_ONLY), "{Reading a.tif 0%} {Reading a.tif 10%}");
    }
    LongWork::Forgive();

    ScratchDir dir;
    RowsFile file = MakeRows(dir, "rows.bin", 300, 4000, 0, 0);
    Tcl_Eval(host, "set ::notices {}");
    AdoptableArray<float> cells;
    std::string reason;
    bool read;
    {
        SlicedWork steps(file.path);
        read = file.layout.Read(file.path, cells, &reason);
    }
    SlicedWork::SliceForTests(0);
    LongWork::Forgive();
    EXPECT_FALSE(read);
    EXPECT_EQ(reason, "the load was given up");
    EXPECT_EQ(cells.size(), 0u);
    EXPECT_EQ(cells.data(), nullptr);
}

TEST(SlicedWork, ALongStepOnItsOwnThreadGivesWayToAGiveUp) {
    TestInterp host;
    Tcl_CreateObjCommand(host, "giveUp", GiveUpCommand, nullptr, nullptr);
    Tcl_Eval(host, "set ::notices {}; proc progressNotice {text} {lappend ::notices $text; giveUp}");
    // Eight turns on two cores: the first two are quick, the next two last
    // until the user gives up (the step grows long meanwhile, and its first
    // notice gives up); the four after them must not run.
    std::atomic<size_t> ran{0};
    bool whole;
    {
        SlicedWork steps("a.tif");
        whole = steps.Slices(8, 8, 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                for (int wait = 0; i >= 2 && !LongWork::GivingUp() && wait < 10000; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            }
        }, 50, 100, 2);
    }
    LongWork::Forgive();
    EXPECT_FALSE(whole);
    EXPECT_EQ(ran.load(), 4u) << "the turns after the give-up ran";
    const std::string notices = Tcl_GetVar(host, "::notices", TCL_GLOBAL_ONLY);
    EXPECT_EQ(notices, "{Reading a.tif 62%} {}") << notices;
}
