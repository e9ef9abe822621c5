// HelperEnding: how a helper process ended, and that in the user's words:
// "the decoder stopped on this file (SIGSEGV)", "needed more than 2 GB",
// "took longer than 60 s".
#ifndef KV_HELPERS_HELPERENDING_H
#define KV_HELPERS_HELPERENDING_H

#include <string>

#include "helpers/HelperExit.h"
#include "helpers/HelperLimits.h"

// How a child ended.
struct HelperEnding {
    enum class Kind {
        NotStarted,    // posix_spawn or the set-up before it failed
        Exited,        // ended by itself; see exitCode
        Signalled,     // killed by a signal it did not ask for (a crash)
        OutOfMemory,   // reached the memory limit
        CpuTime,       // reached the processor time limit
        FileSize,      // tried to grow a file beyond the file size limit
        TimedOut,      // killed at the wall-time deadline
        TooMuchOutput, // killed for writing more than the output bound
        GivenUp        // killed because the user gave its work up
    };
    Kind kind = Kind::NotStarted;
    int exitCode = -1;     // for Exited
    int signal = 0;        // for Signalled
    std::string detail;    // for NotStarted: why

    bool Succeeded() const { return kind == Kind::Exited && exitCode == HelperExit::Done; }
    // What happened, in words, for a refusal naming the file; role names the
    // child ("decoder", "movie player").  Empty for a success and for an
    // explained refusal (exit code 1), whose words come in the reply.
    std::string Describe(const HelperLimits& limits, const std::string& role = "decoder") const;
};

#endif
