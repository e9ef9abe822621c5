// HelperLimits: the bounds a helper process runs under (HelperProcess sets
// them before the first byte of its request is sent), and how they are
// said in messages.
#ifndef KV_HELPERS_HELPERLIMITS_H
#define KV_HELPERS_HELPERLIMITS_H

#include <cstddef>
#include <cstdint>
#include <string>

// The bounds a child runs under.  0 in a field means no bound of that kind.
struct HelperLimits {
    uint64_t memoryBytes = uint64_t(2) << 30;  // RLIMIT_AS
    // How far the child may raise its own memory limit (RLIMIT_AS's hard
    // limit above memoryBytes), for a file it must hold whole beside what
    // it makes of it (HelperExit::AllowMore).
    uint64_t headroomBytes = 0;
    int cpuSeconds = 120;                       // RLIMIT_CPU
    double wallSeconds = 60.0;                  // killed after this long
    uint64_t fileBytes = uint64_t(4) << 30;     // RLIMIT_FSIZE: the largest file or memfd it may grow
    size_t outputBytes = 256 * 1024;            // reply plus diagnostics kept; more kills it

    // The defaults, changed by the environment: KV_HELPER_MEMORY_MB (256 or
    // more: the limit is the child's whole address space, its libraries
    // included), KV_HELPER_SECONDS (wall time; processor time twice that)
    // and KV_HELPER_OUTPUT_KB, each a positive whole number in range; other
    // values are ignored.
    static HelperLimits FromEnvironment();
    // "2 GB", "512 MB", "1.5 GB": a size for messages.
    static std::string SizeText(uint64_t bytes);
};

#endif
