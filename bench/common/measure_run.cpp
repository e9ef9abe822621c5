// measure_run REPORT OUTPUT PROGRAM [ARG ...]: runs PROGRAM (looked up on
// PATH) with its standard output into the file OUTPUT, waits for it and
// writes "SECONDS PEAK_KIB STATUS TREE_KIB\n" to the file REPORT: the wall
// seconds from the spawn to the exit, the child's peak resident set (as
// wait4 gives it: the largest of its own and of each child it waited for),
// its exit status (-1 when it did not exit normally) and the peaks of the
// child and of every process it started (its helpers, and theirs), each
// process's own peak resident set, summed.  Exits 0 when the report was
// written, else 2.
//
// The peaks of the tree are read while the child runs, from each one's
// /proc/PID/status (VmHWM) every 10 ms, on a thread of this program: a
// process's figure is its peak as last seen, short of what it grew in its
// last 10 ms (the child's own is wait4's when that is larger than any
// helper's, so a child too short to be seen still counts); pages a helper
// shares with the child (memory they pass through) count in each.  The
// viewer keeps decoders started ahead of
// need: a figure of the viewer against a peer counts them.
//
// OUTPUT "-": PROGRAM keeps every descriptor this program was given (its
// standard input and output included), this program closes its own copies
// once PROGRAM has started, so that whoever talks to PROGRAM through them
// sees them close when PROGRAM closes them, and it ends as PROGRAM did
// (its exit status, or killed by the same signal).  So it can stand between
// PROGRAM and a caller that starts it as its own child and reads how it
// ended, the viewer's helper processes (MeasuredHelper).  A report that
// cannot be written is then told only by its absence.
//
// Every whole-process run of the benchmarks (SpawnedRun) starts its child
// through this small program.  A child made by posix_spawn (or fork)
// counts in its peak resident set the memory of the process it was started
// from, whose pages it shared until it ran its program: the kernel takes
// the peak of the address space its program replaces.  Started from a
// benchmark's driver, which loads GL, GDAL or the data it draws, every peer
// would weigh at least what the driver weighs.  Started from here, a
// child's figure is its own within this program's few megabytes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace {

// VmHWM of process pid in KiB; 0 when it cannot be read (it ended).
long PeakKiB(const std::string& pid) {
    FILE* f = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
    if (!f) return 0;
    char line[256];
    long value = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) value = std::atol(line + 6);
    std::fclose(f);
    return value;
}

// Records in peaks the peak of every process pid started (the children of
// each of its threads) and of theirs, to a depth of 8.
void SampleDescendants(const std::string& pid, std::map<long, long>& peaks, int depth) {
    if (depth > 8) return;
    DIR* tasks = opendir(("/proc/" + pid + "/task").c_str());
    if (!tasks) return;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        FILE* children = std::fopen(("/proc/" + pid + "/task/" + task->d_name + "/children").c_str(), "r");
        if (!children) continue;
        long child = 0;
        while (std::fscanf(children, "%ld", &child) == 1) {
            const std::string name = std::to_string(child);
            long& peak = peaks[child];
            peak = std::max(peak, PeakKiB(name));
            SampleDescendants(name, peaks, depth + 1);
        }
        std::fclose(children);
    }
    closedir(tasks);
}

// Samples the peaks of pid and of its descendants every 10 ms until
// Stop().
class TreePeaks {
public:
    explicit TreePeaks(pid_t pid) : pid_(pid), thread_([this] { Loop(); }) {}
    // Ends the sampling.
    void Stop() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // After Stop(): the child's own peak and its descendants' summed, in
    // KiB, where waited is the child's peak as wait4 gave it.
    long Sum(long waited) const {
        long helpers = 0, largest = 0;
        for (const auto& [pid, kib] : peaks_) {
            helpers += kib;
            largest = std::max(largest, kib);
        }
        return helpers + (waited > largest ? std::max(waited, own_) : own_);
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> hold(lock_);
        const std::string name = std::to_string(pid_);
        while (!stop_) {
            own_ = std::max(own_, PeakKiB(name));
            SampleDescendants(name, peaks_, 0);
            wake_.wait_for(hold, std::chrono::milliseconds(10));
        }
    }
    pid_t pid_;
    long own_ = 0;                // KiB
    std::map<long, long> peaks_;  // KiB by process id
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: measure_run REPORT OUTPUT PROGRAM [ARG ...]\n");
        return 2;
    }
    const bool passThrough = std::strcmp(argv[2], "-") == 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!passThrough) posix_spawn_file_actions_addopen(&actions, 1, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[3], &actions, nullptr, argv + 3, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        std::fprintf(stderr, "measure_run: cannot start %s\n", argv[3]);
        return 2;
    }
    if (passThrough) closefrom(0);
    TreePeaks tree(pid);
    int status = 0;
    struct rusage usage {};
    const pid_t waited = wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tree.Stop();
    if (waited != pid) return 2;
    bool reported = false;
    if (FILE* report = std::fopen(argv[1], "w")) {
        std::fprintf(report, "%.6f %ld %d %ld\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     tree.Sum(usage.ru_maxrss));
        reported = std::fclose(report) == 0;
    }
    if (!passThrough) return reported ? 0 : 2;
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
