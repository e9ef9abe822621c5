// HelperExit: the exit codes a helper process ends with, and what a child
// calls to keep to them (its failed allocations, its memory headroom).
#ifndef KV_HELPERS_HELPEREXIT_H
#define KV_HELPERS_HELPEREXIT_H

#include <cstdint>

// Exit codes a child uses to say what stopped it, beyond 0 for success and
// 1 for a refusal it explains in its reply.
namespace HelperExit {
constexpr int Done = 0;
constexpr int Refused = 1;
constexpr int OutOfMemory = 70;  // an allocation failed (under the memory limit)
constexpr int BadRequest = 71;   // the request could not be read
// Sanitizer builds only: the sanitizer stopped the child (its report is in
// the diagnostics).  There the memory bound is the sanitizer's RSS limit:
// its allocator reserves terabytes of address space at start, which no
// RLIMIT_AS can tell from use.
constexpr int SanitizerReport = 72;
// The kernel refused the confinement a child puts itself under before it
// touches a file (helpers/child/Confinement.h): it reads nothing then.
constexpr int Unconfined = 73;

// In a child, first thing in main: from then on a failed allocation ends
// the process with OutOfMemory, so that the viewer can say the file needed
// too much: a failed operator new at once, and a crash after malloc, calloc
// or realloc answered null (a library that does not check what it got).
// It lives in helpers/child/HelperAllocation.cpp, which defines those three
// around glibc's own: only helper executables compile it in (CMake's
// KV_HELPER_CHILD_SOURCES), never the viewer.
void ExitOnFailedAllocation();
// In a child that called ExitOnFailedAllocation: whether any allocation has
// failed so far (a library that refused a file for want of memory instead
// of crashing; the child then ends with OutOfMemory rather than reply).
bool AllocationFailed();
// Counts as a failed allocation what the child found out another way (the
// system had no page for its shared memory).
void NoteFailedAllocation();
// In a child: raises its own memory limit by bytes, no further than the
// hard limit its starter left (HelperLimits::headroomBytes); whether the
// limit now allows them.  A sanitizer build's bound stays as it is.
bool AllowMore(uint64_t bytes);
}  // namespace HelperExit

#endif
