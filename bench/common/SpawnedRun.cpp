// Whole processes timed from outside; see SpawnedRun.h.
#include "SpawnedRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

SpawnedRun SpawnedRun::Run(const std::vector<std::string>& argv, const std::string& dir, bool keepOutput) {
    SpawnedRun run;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string outPath = dir + "/spawned_output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the work directory: tools write files of their own where they run
    // (GMT its gmt.history).
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, keepOutput ? outPath.c_str() : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        return run;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMiB = usage.ru_maxrss / 1024.0;  // KiB on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (keepOutput) {
        std::ifstream in(outPath);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        std::remove(outPath.c_str());
    }
    if (!run.ok) std::fprintf(stderr, "%s failed (status %d)\n", args[0], status);
    return run;
}

SpawnedRun SpawnedRun::Best(int n, const std::vector<std::string>& argv, const std::string& dir) {
    SpawnedRun best;
    for (int i = 0; i < n; ++i) {
        SpawnedRun r = Run(argv, dir);
        if (!r.ok) return r;
        if (i == 0 || r.seconds < best.seconds) best = r;
    }
    return best;
}

long OwnStatusKiB(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long value = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
    std::fclose(f);
    return value;
}
