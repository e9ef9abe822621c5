// Child processes under limits: every way a child can end is told apart and
// said in words, its limits hold before it reads its request, it gets no
// descriptor but those given, and shared memory it fills reaches the viewer.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "helpers/HelperProcess.h"

namespace {

const char* Probe() { return KV_HELPER_PROBE; }

HelperLimits Small() {
    HelperLimits limits;
    limits.memoryBytes = uint64_t(256) << 20;
    limits.cpuSeconds = 2;
    limits.wallSeconds = 2.0;
    limits.fileBytes = uint64_t(1) << 20;
    limits.outputBytes = 64 * 1024;
    return limits;
}

struct ChildRun {
    HelperEnding ending;
    std::string reply, diagnostics, words;
};

ChildRun RunProbe(const std::vector<std::string>& arguments, const HelperLimits& limits, const std::string& request = "",
             int memfd = -1) {
    HelperProcess child;
    if (memfd >= 0) child.Inherit(memfd, 3);
    ChildRun run;
    if (child.Start(Probe(), arguments, limits)) child.Send(request);
    run.ending = child.Finish();
    run.reply = child.Reply();
    run.diagnostics = child.Diagnostics();
    run.words = run.ending.Describe(limits);
    return run;
}

}  // namespace

TEST(HelperProcess, TellsEveryEndingApartInWords) {
    using Kind = HelperEnding::Kind;
    struct Case {
        std::vector<std::string> arguments;
        Kind kind;
        std::string words;
    } cases[] = {
        {{"exit", "0"}, Kind::Exited, ""},
        {{"exit", "1"}, Kind::Exited, ""},
        {{"exit", "5"}, Kind::Exited, "the decoder ended with exit code 5"},
        {{"exit", "71"}, Kind::Exited, "the decoder did not understand its request"},
        {{"segv"}, Kind::Signalled, "the decoder stopped on this file (SIGSEGV)"},
        {{"new"}, Kind::OutOfMemory, "needed more than 256 MB"},
        {{"malloc"}, Kind::OutOfMemory, "needed more than 256 MB"},
        // The sanitizer's RSS limit said, then a crash (GDAL aborts when an
        // allocation is refused): the memory limit, in either build.
        {{"rss-abort"}, Kind::OutOfMemory, "needed more than 256 MB"},
        {{"sleep", "30"}, Kind::TimedOut, "took longer than 2 s"},
        {{"flood"}, Kind::TooMuchOutput, "wrote more than 64 KB of output"},
    };
    for (const Case& c : cases) {
        // Only the sleeper is to meet the 2 s wall limit: under the sanitizer
        // on a loaded machine a child's report of a refused allocation (a
        // symbolized stack) can take longer, and would be told as too slow.
        HelperLimits limits = Small();
        if (c.kind != Kind::TimedOut) limits.wallSeconds = 60.0;
        const ChildRun run = RunProbe(c.arguments, limits);
        EXPECT_EQ(int(run.ending.kind), int(c.kind)) << c.arguments[0] << ": " << run.words << run.diagnostics;
        EXPECT_EQ(run.words, c.words) << c.arguments[0];
    }
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer's own SIGSEGV handler turns the abort into a report.
    const ChildRun aborted = RunProbe({"abort"}, Small());
    EXPECT_EQ(aborted.words, "the decoder stopped on this file (SIGABRT)");
#endif
}

TEST(HelperProcess, ProcessorTimeAndFileSizeLimitsHold) {
    HelperLimits limits = Small();
    limits.wallSeconds = 20.0;
    limits.cpuSeconds = 1;
    const ChildRun spin = RunProbe({"spin"}, limits);
    EXPECT_EQ(int(spin.ending.kind), int(HelperEnding::Kind::CpuTime));
    EXPECT_EQ(spin.words, "took longer than 1 s of processor time");

    SharedMemory memory;
    ASSERT_TRUE(memory.Create("grow"));
    const ChildRun grow = RunProbe({"grow", std::to_string(8 << 20)}, Small(), "", memory.Fd());
    EXPECT_EQ(int(grow.ending.kind), int(HelperEnding::Kind::FileSize)) << grow.words;
    EXPECT_EQ(grow.words, "wrote more than 1 MB");
    EXPECT_EQ(memory.Size(), 0) << "the memfd did not grow past the bound";
}

TEST(HelperProcess, EchoesItsRequestAndKeepsItsDiagnosticsApart) {
    const std::string request(300000, 'r');  // more than a pipe holds at once
    HelperLimits limits = Small();
    limits.outputBytes = 1 << 20;
    const ChildRun run = RunProbe({"echo"}, limits, request);
    EXPECT_TRUE(run.ending.Succeeded()) << run.words;
    EXPECT_EQ(run.reply, request);
    EXPECT_EQ(run.diagnostics, "echoed 300000 bytes\n");
}

TEST(HelperProcess, LimitsHoldBeforeTheRequestAndNoOtherDescriptorLeaks) {
#if !defined(__SANITIZE_ADDRESS__)
    const ChildRun limit = RunProbe({"limit"}, Small());
    EXPECT_EQ(limit.reply, "256") << "RLIMIT_AS in MB as the child saw it after reading its request";
#endif
    // No core file, and the hard limit left as it was: lowering it raced
    // with the sanitizer runtime's start in the child, which sets the soft
    // limit again with the hard limit it read, and dies when refused.
    rlimit own;
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &own), 0);
    const ChildRun core = RunProbe({"core"}, Small());
    EXPECT_EQ(core.reply, "0 " + (own.rlim_max == RLIM_INFINITY ? std::string("inf") : std::to_string(own.rlim_max)));
    // A descriptor of ours that is not close-on-exec must not reach it.
    FILE* open = std::tmpfile();
    ASSERT_NE(open, nullptr);
    SharedMemory memory;
    ASSERT_TRUE(memory.Create("fds"));
    const ChildRun fds = RunProbe({"fds"}, Small(), "", memory.Fd());
    std::fclose(open);
    EXPECT_EQ(fds.reply, "0\n1\n2\n3\n");
}

TEST(HelperProcess, SharedMemoryTheChildFillsIsMappedWithoutACopy) {
    SharedMemory memory;
    ASSERT_TRUE(memory.Create("fill"));
    const size_t size = 3 * 1000 * 1000 + 7;
    HelperLimits limits = Small();
    limits.fileBytes = 4 << 20;
    const ChildRun run = RunProbe({"fill", std::to_string(size)}, limits, "", memory.Fd());
    ASSERT_TRUE(run.ending.Succeeded()) << run.words;
    EXPECT_EQ(run.reply, "filled " + std::to_string(size));
    ASSERT_EQ(memory.Size(), int64_t(size));
    ASSERT_TRUE(memory.SealSize());
    EXPECT_FALSE(memory.Resize(size / 2)) << "a sealed memfd cannot shrink under its mapping";
    std::string reason;
    EXPECT_TRUE(memory.Map(size + 1, &reason).Empty()) << "more than it holds";
    MappedBytes bytes = memory.Map(size, &reason);
    ASSERT_FALSE(bytes.Empty()) << reason;
    const unsigned char* p = static_cast<const unsigned char*>(bytes.Data());
    size_t wrong = 0;
    for (size_t i = 0; i < size; ++i) wrong += p[i] != i % 251;
    EXPECT_EQ(wrong, 0u);
    // Mapped with every page at once, as the viewer maps what a child
    // filled: the same bytes, and writable, its writes seen through the
    // other mapping.
    MappedBytes populated = memory.Map(size, &reason, true);
    ASSERT_FALSE(populated.Empty()) << reason;
    unsigned char* q = static_cast<unsigned char*>(populated.Data());
    wrong = 0;
    for (size_t i = 0; i < size; ++i) wrong += q[i] != i % 251;
    EXPECT_EQ(wrong, 0u);
    q[size - 1] = 77;
    EXPECT_EQ(p[size - 1], 77);
    // A new owner takes the mapping and releases it with Unmap.
    MappedBytes moved = std::move(bytes);
    EXPECT_TRUE(bytes.Empty());
    const std::pair<void*, size_t> given = moved.Release();
    EXPECT_TRUE(moved.Empty());
    EXPECT_EQ(given.second, size);
    MappedBytes::Unmap(given.first, given.second);
}

// The threads that allocate a helper's shared pages ahead of its writes
// stop quietly when the mapping goes away under them (a reader that refused
// gave it back), and take pages the memory no longer has (shrunk under the
// mapping) for a failed allocation, never a crash.
TEST(HelperProcess, PagesFilledAheadCopeWithTheirMappingGoingAway) {
    HelperLimits limits = Small();
    limits.memoryBytes = uint64_t(1) << 30;
    limits.fileBytes = uint64_t(256) << 20;
    limits.wallSeconds = 20.0;
    limits.cpuSeconds = 20;
    struct Case {
        std::string how;
        HelperEnding::Kind kind;
    } cases[] = {
        {"", HelperEnding::Kind::Exited},
        {"unmap", HelperEnding::Kind::Exited},
        {"shrink", HelperEnding::Kind::OutOfMemory},
    };
    for (const Case& c : cases) {
        SharedMemory memory;
        ASSERT_TRUE(memory.Create("ahead"));
        const ChildRun run = RunProbe({"fill-ahead", std::to_string(uint64_t(256) << 20), c.how}, limits, "", memory.Fd());
        EXPECT_EQ(int(run.ending.kind), int(c.kind)) << c.how << ": " << run.words;
        EXPECT_EQ(run.reply, "filled ahead, " + c.how) << c.how;
        if (c.kind == HelperEnding::Kind::Exited) {
            EXPECT_EQ(run.ending.exitCode, 0) << c.how;
        }
    }
}

TEST(HelperProcess, AMissingExecutableAndAKilledChildAreSaid) {
    HelperProcess missing;
    EXPECT_FALSE(missing.Start("/nonexistent/kv-nothing", {}, Small()));
    EXPECT_EQ(int(missing.Ending().kind), int(HelperEnding::Kind::NotStarted));
    EXPECT_EQ(missing.Ending().Describe(Small(), "movie player").rfind("the movie player could not be started (", 0),
              0u);
    EXPECT_TRUE(HelperProcess::FindExecutable("kv-nothing-here").empty());

    HelperProcess running;
    HelperLimits endless = Small();
    endless.wallSeconds = 0.0;
    ASSERT_TRUE(running.Start(Probe(), {"sleep", "30"}, endless));
    EXPECT_FALSE(running.Poll()) << "it runs on until it is killed";
    EXPECT_TRUE(running.Running());
    running.Kill();
    EXPECT_FALSE(running.Running());
    EXPECT_EQ(running.Ending().Describe(endless), "the decoder stopped on this file (SIGKILL)");
}

TEST(HelperLimits, TheEnvironmentChangesThemWithinRange) {
    struct Case {
        const char* memory;
        const char* seconds;
        uint64_t memoryBytes;
        double wallSeconds;
    } cases[] = {
        {"512", "10", uint64_t(512) << 20, 10.0},
        {"abc", "-3", uint64_t(2) << 30, 60.0},
        {"200", "100000", uint64_t(2) << 30, 60.0},  // below 256 MB and above a day: ignored
        {"4096", "", uint64_t(4) << 30, 60.0},
    };
    for (const Case& c : cases) {
        setenv("KV_HELPER_MEMORY_MB", c.memory, 1);
        setenv("KV_HELPER_SECONDS", c.seconds, 1);
        const HelperLimits limits = HelperLimits::FromEnvironment();
        EXPECT_EQ(limits.memoryBytes, c.memoryBytes) << c.memory;
        EXPECT_EQ(limits.wallSeconds, c.wallSeconds) << c.seconds;
    }
    unsetenv("KV_HELPER_MEMORY_MB");
    unsetenv("KV_HELPER_SECONDS");
    EXPECT_EQ(HelperLimits::SizeText(uint64_t(2) << 30), "2 GB");
    EXPECT_EQ(HelperLimits::SizeText(uint64_t(3) << 29), "1.5 GB");
    EXPECT_EQ(HelperLimits::SizeText((uint64_t(2) << 30) + 3000), "2 GB");  // a limit with a small file allowed
    EXPECT_EQ(HelperLimits::SizeText((uint64_t(2) << 30) + (uint64_t(144) << 20)), "2.1 GB");
    EXPECT_EQ(HelperLimits::SizeText(uint64_t(300) << 20), "300 MB");
}

// A wait with a step between its slices: the step is called often (the
// slices are short), sees what the child wrote so far, and gives the wait
// up by answering false: the child, which would sleep past its limit, is
// killed and reaped at once, and its ending says it was given up.
TEST(HelperProcess, AStepBetweenTheSlicesOfAWaitCanGiveItUp) {
    HelperLimits limits = Small();
    limits.wallSeconds = 30.0;
    HelperProcess child;
    ASSERT_TRUE(child.Start(Probe(), {"sleep", "30"}, limits));
    int steps = 0;
    child.WaitBetween([&steps](const HelperProcess&) { return ++steps < 5; });
    const HelperEnding& ending = child.Finish();
    EXPECT_EQ(int(ending.kind), int(HelperEnding::Kind::GivenUp));
    EXPECT_EQ(ending.Describe(limits), "the load was given up");
    EXPECT_EQ(steps, 5);
    EXPECT_FALSE(child.Running());
    // Reaped: no such child is left.
    EXPECT_LT(kill(child.Pid(), 0), 0);
}
