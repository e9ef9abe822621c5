// The unit binary ends with its main thread alone.  LeakSanitizer stops
// every thread when the process exits, and its tracer can crash while a
// thread is leaving at that moment (a GL driver's workers, an ORB's pool):
// the run would fail though every test passed.  So after the last test this
// thread's Tcl is finalized, which ends Tcl's notifier thread (the program's
// statics may still call Tcl afterwards, so not the whole of Tcl), and the
// binary waits for the threads that are still leaving; a thread that stays
// is a thread a test left running, and the run fails naming it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <tcl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threads of this process other than the main one, by their names.
std::vector<std::string> OtherThreads() {
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return names;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == getpid()) continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(std::string(entry->d_name) + " \"" + name + "\"");
    }
    closedir(tasks);
    return names;
}

void NoExitWork(ClientData) {}

class MainThreadAlone : public ::testing::Environment {
public:
    void TearDown() override {
        // Finalizing needs Tcl's subsystems, which a test that used no Tcl
        // never started; starting them here costs nothing.  Tcl finalizes a
        // thread's notifier only where the thread has exit-handler data,
        // which some uses of Tcl never make: an exit handler makes it.
        Tcl_FindExecutable(nullptr);
        Tcl_CreateThreadExitHandler(NoExitWork, nullptr);
        Tcl_FinalizeThread();
        // Threads told to end are given time to leave; a few milliseconds
        // each, and generous for a loaded machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> left = OtherThreads();
        while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            left = OtherThreads();
        }
        std::string names;
        for (const std::string& name : left) names += " " + name;
        EXPECT_TRUE(left.empty()) << "threads still running after the tests (a test started them and did not "
                                     "end them):"
                                  << names;
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new MainThreadAlone);

}  // namespace
