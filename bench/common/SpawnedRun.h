// SpawnedRun: one whole process timed from outside, and both sides of a
// benchmark measured the same way: wall seconds from the spawn to the exit,
// and the child's peak resident memory.  Each child is started by
// measure_run (measure_run.cpp, beside the benchmark), not by the driver
// itself: a child's peak counts the memory of the process it was started
// from, and the driver's would be in every figure.
#ifndef KV_BENCH_SPAWNEDRUN_H
#define KV_BENCH_SPAWNEDRUN_H

#include <string>
#include <vector>

struct SpawnedRun {
    bool ok = false;          // started and exited with status 0
    double seconds = 0;       // wall time, spawn to exit
    double peakMiB = 0;       // the child's peak resident memory
    // The peaks of the child and of every process it started (its helpers,
    // the viewer's waiting decoders among them), each its own, summed: read
    // while it ran (see measure_run.cpp).  peakMiB is the largest of the
    // child's own and of each helper it waited for, not their sum.
    double treePeakMiB = 0;
    std::string output;       // what it wrote on standard output

    // Runs argv[0] (looked up on PATH; "/proc/self/exe" names this program)
    // with argv in the directory dir (an absolute path, as every path in
    // argv must be), through the measure_run beside this program, standard
    // output into output (through a file in dir) unless keepOutput is false.
    static SpawnedRun Run(const std::vector<std::string>& argv, const std::string& dir, bool keepOutput = true);
    // The same through the starter program at starter (measure_run's
    // arguments and report), the child's standard input the file input
    // when one is named (else this program's); false, with a message, when
    // it cannot start, the child cannot start or fails, or the report
    // cannot be read.
    static SpawnedRun RunThrough(const std::string& starter, const std::vector<std::string>& argv,
                                 const std::string& dir, bool keepOutput = true, const std::string& input = "");
    // The best (shortest) of n runs, with the peak memory of that run.
    static SpawnedRun Best(int n, const std::vector<std::string>& argv, const std::string& dir);
    // measure_run beside this program's executable ("" when it cannot be told).
    static std::string StarterBesideThisProgram();

    // measure_run's report at path: seconds from the spawn to the exit, the
    // peak in KiB, the exit status (-1 when killed) and, when treeKiB is
    // given, the summed peaks of the child and its helpers in KiB (0 in a
    // report without them).
    // False when there is none, or when its figures are out of range (with
    // a message naming program, unless it is empty).
    static bool ReadReport(const std::string& path, const std::string& program, double& seconds, long& peakKiB,
                           int& status, long* treeKiB = nullptr);
};

// A field of this process's /proc/self/status in KiB (VmRSS, VmHWM); 0
// when it cannot be read.
long OwnStatusKiB(const char* field);
// The same field summed over every process this one started that is still
// running and their own children (the helpers waiting ahead of need); 0
// when there are none.
long DescendantsStatusKiB(const char* field);

#endif
