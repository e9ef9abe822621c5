// measure_run REPORT OUTPUT PROGRAM [ARG ...]: runs PROGRAM (looked up on
// PATH) with its standard output into the file OUTPUT, waits for it and
// writes "SECONDS PEAK_KIB STATUS\n" to the file REPORT: the wall seconds
// from the spawn to the exit, the child's peak resident set and its exit
// status (-1 when it did not exit normally).  Exits 0 when the report was
// written, else 2.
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

#include <chrono>
#include <cstdio>
#include <cstring>

extern char** environ;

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
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return 2;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bool reported = false;
    if (FILE* report = std::fopen(argv[1], "w")) {
        std::fprintf(report, "%.6f %ld %d\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        reported = std::fclose(report) == 0;
    }
    if (!passThrough) return reported ? 0 : 2;
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
