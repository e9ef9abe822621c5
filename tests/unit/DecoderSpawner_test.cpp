// Decoders started ahead on the spawner's own thread: a taken decoder is
// replaced without the taker starting one, a decoder that died while it
// waited is never handed out, and decoders start in the environment as the
// last taker saw it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "helpers/DecoderSpawner.h"

namespace {

// A decoder of the test's making: it notes its process number and the
// variable KV_SPAWN_PROBE in starts (a line each) and waits for its request.
std::string NotingDecoder(const ScratchDir& dir, std::string& starts) {
    starts = dir.PathOf("starts");
    const std::string path = dir.PathOf("decoder.sh");
    WriteFile(path, "#!/bin/sh\necho \"$$ $KV_SPAWN_PROBE\" >>" + starts + "\ncat >/dev/null\n");
    chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Waits up to 20 s for done() to hold (a loaded machine starts processes
// slowly); whether it did.
template <class Done>
bool Within20s(Done done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Whether process pid has ended (a zombie its parent has not reaped yet).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.compare(close + 2, 1, "Z") == 0;
}

}  // namespace

TEST(DecoderSpawner, ATakenDecoderIsReplacedOnTheSpawnersThread) {
    ScratchDir dir;
    std::string starts;
    DecoderSpawner spawner;
    spawner.Keep(NotingDecoder(dir, starts), HelperLimits(), 2);
    ASSERT_TRUE(Within20s([&] { return spawner.Waiting() == 2 && Lines(starts).size() == 2; }));
    std::string words;
    std::unique_ptr<DecoderSpawner::Decoder> taken = spawner.Take(words);
    ASSERT_TRUE(taken) << words;
    EXPECT_TRUE(taken->process.Running());
    // The taker started nothing: the third start is the thread's, and the
    // decoder taken is one of the first two (which may have noted
    // themselves in either order).
    EXPECT_TRUE(Within20s([&] { return spawner.Waiting() == 2 && Lines(starts).size() == 3; }));
    const std::vector<std::string> lines = Lines(starts);
    ASSERT_EQ(lines.size(), 3u);
    const std::string pid = std::to_string(taken->process.Pid()) + " ";
    EXPECT_TRUE(lines[0].rfind(pid, 0) == 0 || lines[1].rfind(pid, 0) == 0) << pid;
}

TEST(DecoderSpawner, ADecoderThatDiedWhileItWaitedIsNotHandedOut) {
    ScratchDir dir;
    std::string starts;
    DecoderSpawner spawner;
    spawner.Keep(NotingDecoder(dir, starts), HelperLimits(), 1);
    ASSERT_TRUE(Within20s([&] { return spawner.Waiting() == 1 && Lines(starts).size() == 1; }));
    const pid_t first = std::atoi(Lines(starts)[0].c_str());
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(Within20s([&] { return Ended(first); }));
    std::string words;
    std::unique_ptr<DecoderSpawner::Decoder> taken = spawner.Take(words);
    ASSERT_TRUE(taken) << words;
    EXPECT_NE(taken->process.Pid(), first);
    EXPECT_TRUE(taken->process.Running());
}

TEST(DecoderSpawner, DecodersStartInTheEnvironmentTheLastTakerSaw) {
    ScratchDir dir;
    std::string starts;
    unsetenv("KV_SPAWN_PROBE");
    DecoderSpawner spawner;
    spawner.Keep(NotingDecoder(dir, starts), HelperLimits(), 1);
    ASSERT_TRUE(Within20s([&] { return spawner.Waiting() == 1 && Lines(starts).size() == 1; }));
    setenv("KV_SPAWN_PROBE", "changed", 1);
    std::string words;
    ASSERT_TRUE(spawner.Take(words)) << words;  // started before the change
    ASSERT_TRUE(Within20s([&] { return spawner.Waiting() == 1 && Lines(starts).size() == 2; }));
    unsetenv("KV_SPAWN_PROBE");
    const std::vector<std::string> lines = Lines(starts);
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " ");
    EXPECT_EQ(lines[1].substr(lines[1].find(' ')), " changed");
}

TEST(DecoderSpawner, ADecoderThatCannotStartIsRefusedInWords) {
    DecoderSpawner spawner;
    spawner.Keep("/nonexistent/kv-decode", HelperLimits(), 2);
    std::string words;
    EXPECT_FALSE(spawner.Take(words));
    EXPECT_NE(words.find("/nonexistent/kv-decode"), std::string::npos) << words;
    EXPECT_EQ(spawner.Waiting(), 0u);
}

// While one decoder still waits, a taken one's replacement waits for takes
// to pause (here: longer than the test); with none waiting, it starts at
// once, so that the next take finds one.
TEST(DecoderSpawner, AReplacementWaitsForAPauseOnlyWhileAnotherWaits) {
    ScratchDir dir;
    std::string starts;
    DecoderSpawner spawner;
    spawner.Keep(NotingDecoder(dir, starts), HelperLimits(), 2, std::chrono::hours(1));
    ASSERT_TRUE(Within20s([&] { return spawner.Waiting() == 2 && Lines(starts).size() == 2; }));
    std::string words;
    std::unique_ptr<DecoderSpawner::Decoder> first = spawner.Take(words);
    ASSERT_TRUE(first) << words;
    // Nothing is started while the other waits (a start takes well under
    // this on an idle machine; the loaded one only makes it later).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(spawner.Waiting(), 1u);
    EXPECT_EQ(Lines(starts).size(), 2u);
    std::unique_ptr<DecoderSpawner::Decoder> second = spawner.Take(words);
    ASSERT_TRUE(second) << words;
    EXPECT_TRUE(Within20s([&] { return spawner.Waiting() == 1 && Lines(starts).size() == 3; }));
}
