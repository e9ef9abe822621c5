// The benchmarks' whole-process runs: a peer's peak resident memory is its
// own, not that of the driver it was started from, and runs that cannot
// start or that fail say so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ballast.h"
#include "SpawnedRun.h"
#include "TestFiles.h"

namespace {

TEST(SpawnedRun, APeersPeakIsItsOwnNotTheDrivers) {
    ScratchDir dir;
    // The driver weighs well over any peer here when they start.
    Ballast driver(384);
    ASSERT_GT(OwnStatusKiB("VmRSS"), 384L << 10);
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        double atLeastMiB, belowMiB;
    } cases[] = {
        {"a peer that holds almost nothing", {"true"}, 0, 64},
        {"a peer that fills 160 MiB", {"/usr/bin/python3", "-c", "b = b'x' * (160 << 20)"}, 160, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpawnedRun run = SpawnedRun::RunThrough(KV_MEASURE_RUN, c.argv, dir.Path());
        ASSERT_TRUE(run.ok);
        EXPECT_GE(run.peakMiB, c.atLeastMiB);
        EXPECT_LT(run.peakMiB, c.belowMiB);
        EXPECT_GT(run.seconds, 0.0);
    }
}

// A viewer keeps decoders started ahead of need: the run's figure for its
// whole tree sums its own peak and those of the processes it started, where
// the child's peak alone is the larger of the two.  The helper here holds
// its memory for a second, a hundred of the starter's 10 ms samples.
TEST(SpawnedRun, SumsThePeaksOfTheProcessesARunStarted) {
    ScratchDir dir;
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        double treeAtLeastMiB, treeBelowMiB;
    } cases[] = {
        {"a run that starts no helper", {"/usr/bin/python3", "-c", "b = b'x' * (160 << 20)"}, 160, 230},
        {"a run of 100 MiB whose helper fills 160 MiB",
         {"/usr/bin/python3", "-c",
          "import subprocess; a = b'x' * (100 << 20); subprocess.run(['/usr/bin/python3', '-c', "
          "'import time; b = bytes(1) * (160 << 20); time.sleep(1)'], check=True)"},
         260, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpawnedRun run = SpawnedRun::RunThrough(KV_MEASURE_RUN, c.argv, dir.Path());
        ASSERT_TRUE(run.ok);
        EXPECT_GE(run.treePeakMiB, c.treeAtLeastMiB);
        EXPECT_LT(run.treePeakMiB, c.treeBelowMiB);
        EXPECT_LE(run.peakMiB, run.treePeakMiB);
    }
}

TEST(SpawnedRun, KeepsTheOutputAndRunsInTheDirectoryItIsGiven) {
    ScratchDir dir;
    const SpawnedRun run = SpawnedRun::RunThrough(KV_MEASURE_RUN, {"pwd"}, dir.Path());
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(dir.Path() + "\n", run.output);
    const SpawnedRun quiet = SpawnedRun::RunThrough(KV_MEASURE_RUN, {"pwd"}, dir.Path(), false);
    EXPECT_TRUE(quiet.ok);
    EXPECT_EQ("", quiet.output);
}

// The benchmarks run themselves again as children: the name of this
// program must reach the child, not the starter's own.
TEST(SpawnedRun, ProcSelfExeNamesThisProgram) {
    ScratchDir dir;
    const SpawnedRun run = SpawnedRun::RunThrough(KV_MEASURE_RUN, {"/proc/self/exe", "--gtest_filter=-*"}, dir.Path());
    ASSERT_TRUE(run.ok);
    EXPECT_NE(std::string::npos, run.output.find("Running 0 tests")) << run.output;
}

TEST(SpawnedRun, ARunThatCannotStartOrFailsIsNotOk) {
    ScratchDir dir;
    struct Case {
        const char* what;
        std::string starter;
        std::vector<std::string> argv;
    } cases[] = {
        {"a peer that fails", KV_MEASURE_RUN, {"false"}},
        {"a peer killed by a signal", KV_MEASURE_RUN, {"sh", "-c", "kill -9 $$"}},
        {"a program that is not there", KV_MEASURE_RUN, {"kv-no-such-program"}},
        {"no starter", dir.PathOf("measure_run"), {"true"}},
        {"no program named", KV_MEASURE_RUN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(SpawnedRun::RunThrough(c.starter, c.argv, dir.Path()).ok);
    }
}

}  // namespace
