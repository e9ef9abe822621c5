// MeasuredHelper: the peak memory of a helper program that the program
// under test starts itself, as its own child (a decoder the viewer runs
// through HelperProcess), measured as SpawnedRun measures a peer.
//
// A child's peak resident set counts the peak of the process it was
// started from (see measure_run.cpp), and the wait4 of that one child
// reports it too: the peak of a decoder started by a viewer that holds GL
// and a picture would be at least the viewer's.  So the program under test
// is given, as the helper to run, an executable made here that runs the
// helper through measure_run, which passes its descriptors through and
// ends as the helper did, and writes a report of each run in a folder of
// its own; the helper's figure is then its own within the starter's few
// megabytes.
//
// The limits HelperProcess sets on its child just after starting it reach
// the helper when they are set before the starter has started the helper,
// as they are in practice (the shell and the starter take milliseconds to
// start, the limits microseconds); no figure here depends on them.
#ifndef KV_BENCH_MEASUREDHELPER_H
#define KV_BENCH_MEASUREDHELPER_H

#include <string>
#include <vector>

class MeasuredHelper {
public:
    MeasuredHelper() = default;
    // Removes the folder and what is in it.
    ~MeasuredHelper();
    MeasuredHelper(const MeasuredHelper&) = delete;
    MeasuredHelper& operator=(const MeasuredHelper&) = delete;

    // Makes, in a new folder inside dir, the executable that runs argv
    // (argv[0] looked up on PATH) through the starter at starter; true
    // when made, else false with a message on the error stream.
    bool Prepare(const std::string& starter, const std::vector<std::string>& argv, const std::string& dir);
    // The executable to start in the helper's place ("" before Prepare).
    const std::string& Executable() const { return executable; }
    // The largest peak resident set in KiB that a run of the helper which
    // has ended reported; -1 when none did.  A run still going, or killed
    // with its starter, reports nothing.
    long LargestPeakKiB() const;

private:
    std::string folder;
    std::string executable;
};

#endif
