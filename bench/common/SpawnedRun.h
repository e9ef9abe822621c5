// SpawnedRun: one whole process timed from outside, started with posix_spawn
// from the (small) benchmark driver, so that neither side's peak memory
// counts what the driver holds (a fork copies the parent's pages into the
// child's count) and both sides are measured the same way: wall seconds
// from the spawn to the exit, and the child's peak resident memory.
#ifndef KV_BENCH_SPAWNEDRUN_H
#define KV_BENCH_SPAWNEDRUN_H

#include <string>
#include <vector>

struct SpawnedRun {
    bool ok = false;          // started and exited with status 0
    double seconds = 0;       // wall time, spawn to exit
    double peakMiB = 0;       // the child's peak resident memory
    std::string output;       // what it wrote on standard output

    // Runs argv[0] (looked up on PATH) with argv in the directory dir (an
    // absolute path, as every path in argv must be), standard output into
    // output (through a file in dir) unless keepOutput is false.
    static SpawnedRun Run(const std::vector<std::string>& argv, const std::string& dir, bool keepOutput = true);
    // The best (shortest) of n runs, with the peak memory of that run.
    static SpawnedRun Best(int n, const std::vector<std::string>& argv, const std::string& dir);
};

// A field of this process's /proc/self/status in KiB (VmRSS, VmHWM); 0
// when it cannot be read.
long OwnStatusKiB(const char* field);

#endif
