// A helper program that the viewer starts itself, measured through the
// benchmarks' starter: its peak memory is its own, not that of the process
// that started it, and it talks and ends through the starter as it would
// alone, so that the viewer's side works as with the helper itself.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "Ballast.h"
#include "MeasuredHelper.h"
#include "SpawnedRun.h"
#include "TestFiles.h"
#include "helpers/HelperProcess.h"

namespace {

// A helper that fills as many MiB as its request says, then ends.
const std::vector<std::string> Filler = {"/usr/bin/python3", "-c",
                                         "import sys; b = b'x' * (int(sys.stdin.read()) << 20)"};

// Runs helper's executable as the viewer runs a decoder, request on its
// standard input; answers how it ended.
HelperEnding RunOnce(const MeasuredHelper& helper, const std::string& request) {
    HelperProcess child;
    HelperLimits limits;
    limits.wallSeconds = 30.0;
    if (child.Start(helper.Executable(), {}, limits)) child.Send(request);
    return child.Finish();
}

}  // namespace

TEST(MeasuredHelper, AHelpersPeakIsItsOwnNotTheProcessThatStartedIt) {
    ScratchDir dir;
    // The process that starts the helper weighs well over any helper here.
    Ballast driver(384);
    ASSERT_GT(OwnStatusKiB("VmRSS"), 384L << 10);
    struct Case {
        const char* what;
        const char* mib;
        long atLeastMiB, belowMiB;
    } cases[] = {
        {"a helper that holds almost nothing", "0", 0, 64},
        {"a helper that fills 160 MiB", "160", 160, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasuredHelper helper;
        ASSERT_TRUE(helper.Prepare(KV_MEASURE_RUN, Filler, dir.Path()));
        EXPECT_TRUE(RunOnce(helper, c.mib).Succeeded());
        const long peak = helper.LargestPeakKiB();
        EXPECT_GE(peak, c.atLeastMiB << 10);
        EXPECT_LT(peak, c.belowMiB << 10);
    }
}

TEST(MeasuredHelper, TellsTheLargestPeakOfTheRunsThatEnded) {
    ScratchDir dir;
    MeasuredHelper helper;
    ASSERT_TRUE(helper.Prepare(KV_MEASURE_RUN, Filler, dir.Path()));
    EXPECT_EQ(-1, helper.LargestPeakKiB());
    for (const char* mib : {"8", "160", "8"}) EXPECT_TRUE(RunOnce(helper, mib).Succeeded()) << mib;
    EXPECT_GE(helper.LargestPeakKiB(), 160L << 10);
    EXPECT_LT(helper.LargestPeakKiB(), 230L << 10);
}

TEST(MeasuredHelper, TalksThroughItsDescriptorsAndEndsAsTheHelperDid) {
    ScratchDir dir;
    using Kind = HelperEnding::Kind;
    struct Case {
        const char* what;
        const char* script;
        Kind kind;
        int exitCode, signal;
        const char *reply, *diagnostics;
        int64_t filled;  // bytes written on descriptor 3, the shared memory
    } cases[] = {
        {"echoes its request, says a word and exits 3", "cat; echo said >&2; exit 3", Kind::Exited, 3, 0, "asked",
         "said\n", 0},
        {"fills the shared memory", "printf filled >&3", Kind::Exited, 0, 0, "", "", 6},
        {"killed by a signal", "kill -TERM $$", Kind::Signalled, -1, SIGTERM, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasuredHelper helper;
        ASSERT_TRUE(helper.Prepare(KV_MEASURE_RUN, {"sh", "-c", c.script}, dir.Path()));
        SharedMemory memory;
        ASSERT_TRUE(memory.Create("measured"));
        HelperProcess child;
        child.Inherit(memory.Fd(), 3);
        ASSERT_TRUE(child.Start(helper.Executable(), {}, HelperLimits()));
        child.Send("asked");
        const HelperEnding& ending = child.Finish();
        EXPECT_EQ(c.kind, ending.kind);
        EXPECT_EQ(c.exitCode, ending.exitCode);
        EXPECT_EQ(c.signal, ending.signal);
        EXPECT_EQ(c.reply, child.Reply());
        EXPECT_EQ(c.diagnostics, child.Diagnostics());
        EXPECT_EQ(c.filled, memory.Size());
        // The starter reports a run however it ended.
        EXPECT_GE(helper.LargestPeakKiB(), 0);
    }
}

// The viewer takes an answer without samples once its decoder has closed
// its output, before the process has ended: the starter must not hold the
// output open while the helper runs on.
TEST(MeasuredHelper, TheOutputClosesWhenTheHelperClosesIt) {
    ScratchDir dir;
    MeasuredHelper helper;
    ASSERT_TRUE(helper.Prepare(KV_MEASURE_RUN, {"sh", "-c", "echo answer; exec >&- 2>&-; exec sleep 600"}, dir.Path()));
    HelperProcess child;
    HelperLimits limits;
    limits.wallSeconds = 30.0;
    ASSERT_TRUE(child.Start(helper.Executable(), {}, limits));
    EXPECT_TRUE(child.AwaitOutput());
    EXPECT_TRUE(child.Running());
    EXPECT_EQ("answer\n", child.Reply());
}

TEST(MeasuredHelper, RefusesWhatCannotBeMade) {
    ScratchDir dir;
    struct Case {
        const char* what;
        std::string starter, dir;
        std::vector<std::string> argv;
    } cases[] = {
        {"no starter", "", dir.Path(), {"true"}},
        {"no program", KV_MEASURE_RUN, dir.Path(), {}},
        {"a folder that is not there", KV_MEASURE_RUN, dir.PathOf("absent"), {"true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasuredHelper helper;
        EXPECT_FALSE(helper.Prepare(c.starter, c.argv, c.dir));
        EXPECT_EQ("", helper.Executable());
        EXPECT_EQ(-1, helper.LargestPeakKiB());
    }
}
