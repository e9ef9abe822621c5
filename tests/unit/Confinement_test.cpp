// A helper's confinement, seen from outside: what a confined child can
// still open, reach and start, and that it ends with its starter.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "helpers/HelperProcess.h"
#include "TestFiles.h"

namespace {

// What the probe reported, line "name=outcome" by line.
std::map<std::string, std::string> Outcomes(const std::string& reply) {
    std::map<std::string, std::string> outcomes;
    std::istringstream lines(reply);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) outcomes[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return outcomes;
}

std::map<std::string, std::string> Tried(const std::string& mode, const std::string& folder, const std::string& outside) {
    HelperProcess child;
    HelperLimits limits;
    limits.wallSeconds = 20;
    EXPECT_TRUE(child.Start(KV_HELPER_PROBE, {mode, folder, outside}, limits));
    child.CloseInput();
    child.Finish();
    EXPECT_TRUE(child.Ending().Succeeded()) << child.Diagnostics() << child.Reply();
    return Outcomes(child.Reply());
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

}  // namespace

TEST(Confinement, AConfinedChildReadsItsFolderOnlyAndReachesNothingElse) {
    ScratchDir inside, beside;
    WriteFile(inside.PathOf("inside.txt"), "in");
    WriteFile(beside.PathOf("outside.txt"), "out");
    ASSERT_EQ(mkfifo(inside.PathOf("stream.fifo").c_str(), 0600), 0);
    // A local server the child is asked to connect to.
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", inside.PathOf("listening.sock").c_str());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 4), 0);
    // Unconfined, the same child does all of it (but wait on the FIFO,
    // which it is not asked to open then).
    struct Case {
        const char* what;
        std::string confined, unconfined;
    } cases[] = {
        {"inside", "ok", "ok"},       {"outside", "EACCES", "ok"}, {"create", "EACCES", "ok"},
        {"fifo", "EACCES", ""},       {"tcp", "EACCES", "ok"},     {"connect", "EACCES", "ok"},
        {"exec", "EACCES", ""},       {"nnp", "1", ""},         {"blocking", "ok", "ok"},
    };
    // Confined at once, and with the parts that need no file done ahead
    // (Prepare, before the request is read), as a waiting decoder does.
    for (const char* mode : {"confined", "prepared"}) {
        SCOPED_TRACE(mode);
        const auto confined = Tried(mode, inside.Path(), beside.PathOf("outside.txt"));
        for (const Case& c : cases)
            EXPECT_EQ(confined.count(c.what) ? confined.at(c.what) : "none", c.confined) << c.what;
    }
    close(server);
}

TEST(Confinement, TheSameChildUnconfinedDoesAllOfIt) {
    ScratchDir inside, beside;
    WriteFile(inside.PathOf("inside.txt"), "in");
    WriteFile(beside.PathOf("outside.txt"), "out");
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", inside.PathOf("listening.sock").c_str());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 4), 0);
    // No FIFO here: unconfined, its open would wait for a writer.  exec
    // replaces the child with /bin/true, which prints nothing more.
    const auto outcomes = Tried("unconfined", inside.Path(), beside.PathOf("outside.txt"));
    for (const char* what : {"inside", "outside", "create", "tcp", "connect"})
        EXPECT_EQ(outcomes.count(what) ? outcomes.at(what) : "none", "ok") << what;
    EXPECT_EQ(outcomes.count("exec"), 0u);
    close(server);
}

// A helper whose starter is killed ends with it, also when a process stood
// between them; one whose starter ended before it asked to follow it ends
// at once.
TEST(Confinement, AHelperEndsWithItsStarter) {
    ScratchDir dir;
    const std::string pidFile = dir.PathOf("pid");
    // The shell between: it starts the probe and waits; it is killed below.
    HelperProcess shell;
    HelperLimits limits;
    limits.wallSeconds = 60;
    ASSERT_TRUE(shell.Start("/bin/sh", {"-c", std::string(KV_HELPER_PROBE) + " bound >" + pidFile + "; sleep 60"},
                            limits));
    shell.CloseInput();
    pid_t probe = 0;
    for (int i = 0; i < 2000 && probe == 0; ++i) {
        std::string text = ReadFile(pidFile);
        if (text.compare(0, 6, "bound ") == 0 && text.back() == '\n') probe = pid_t(std::stol(text.substr(6)));
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(probe, 0) << ReadFile(pidFile);
    ASSERT_TRUE(Alive(probe));
    // Only the shell, not its group, which would take the probe too.
    kill(shell.Pid(), SIGKILL);
    bool ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
        ended = !Alive(probe);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended) << "the probe outlived its starter";
    if (!ended) kill(probe, SIGKILL);
    shell.Finish();

    // A starter named that is none of its ancestors: the probe ends at once.
    HelperProcess orphan;
    ASSERT_TRUE(orphan.Start("/bin/sh", {"-c", "KV_HELPER_PARENT=1 exec " + std::string(KV_HELPER_PROBE) + " bound"},
                             limits));
    orphan.CloseInput();
    orphan.Finish();
    EXPECT_EQ(orphan.Reply(), "orphan\n");
    EXPECT_EQ(orphan.Ending().exitCode, 3);
}
