// HelperProcess: runs one of the project's own small executables (a decoder,
// a movie player) as a separate process, so that a library that crashes,
// loops or eats memory on a hostile file takes only that process down.
//
// The child is started with posix_spawn (never a fork of the viewer, whose
// display connection, GL context, ORB threads and interpreter must not be
// copied), in a process group of its own, with default signal handling, no
// core dumps and only the descriptors given to it: its standard input is a
// request socket, its standard output a reply pipe, its error stream a pipe
// of diagnostics, and further descriptors (shared memory, for example) are
// inherited at the numbers chosen.  Its limits (address space, processor
// time, file size, wall time, output) are in force before the first byte of
// a request is sent, so a child must read its work from standard input
// before it touches any outside file.
//
// Results too large for a pipe travel in shared memory: SharedMemory is a
// memfd the viewer creates and the child fills; after the child has ended
// the viewer seals its size and maps it, and MappedBytes owns the mapping
// (an object can adopt it; its release is a munmap).
//
// How a child ended is described in the user's words: "the decoder stopped
// on this file (SIGSEGV)", "needed more than 2 GB", "took longer than 60 s".
#ifndef KV_HELPERS_HELPERPROCESS_H
#define KV_HELPERS_HELPERPROCESS_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// The environment word through which a starter names itself to its child:
// KV_HELPER_PARENT=<pid>, which the child checks against its parent once it
// has asked to end with it (helpers/child/Confinement.h).
namespace HelperEnvironment {
constexpr char Parent[] = "KV_HELPER_PARENT";
}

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
        TooMuchOutput  // killed for writing more than the output bound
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

// A mapping of shared memory, owned: unmapped when destroyed.
class MappedBytes {
public:
    MappedBytes() = default;
    MappedBytes(void* data, size_t size) : data(data), size(size) {}
    ~MappedBytes() { Reset(); }
    MappedBytes(MappedBytes&& other) noexcept { *this = std::move(other); }
    MappedBytes& operator=(MappedBytes&& other) noexcept;
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    void* Data() const { return data; }
    size_t Size() const { return size; }
    bool Empty() const { return data == nullptr; }
    // Unmaps now.
    void Reset();
    // Gives the mapping up to a new owner, who must call Unmap(data, size).
    std::pair<void*, size_t> Release();
    static void Unmap(void* data, size_t size);

private:
    void* data = nullptr;
    size_t size = 0;
};

// A memfd: anonymous memory with a descriptor, to hand to a child.
class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Close(); }
    SharedMemory(SharedMemory&& other) noexcept : fd(other.fd) { other.fd = -1; }
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Creates an empty one (the child sizes it); false with the reason.
    bool Create(const char* name, std::string* reason = nullptr);
    // Takes over a descriptor (in a child, one it inherited).
    void Adopt(int descriptor);
    void Close();
    int Fd() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    // Its size now; -1 when it has none.
    int64_t Size() const;
    // Sets its size (the child does this before mapping to fill it).
    bool Resize(uint64_t bytes, std::string* reason = nullptr);
    // Forbids growing and shrinking from now on, so that a mapping cannot
    // lose its pages; the viewer seals before it maps what a child filled.
    bool SealSize();
    // Maps bytes [0, size) read-write, shared; size must not exceed Size().
    // Empty with the reason on failure.  populate: every page is mapped at
    // once, on several cores (and allocated where the memory has none yet),
    // instead of page by page as it is first touched, which costs less for
    // what a child filled and the caller will touch whole; it fails where
    // memory runs out, instead of a fault at the first touch.
    MappedBytes Map(size_t size, std::string* reason = nullptr, bool populate = false) const;

private:
    int fd = -1;
};

// One child process.
class HelperProcess {
public:
    HelperProcess() = default;
    // Kills the child (its whole process group) when it still runs.
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // The project executable called name beside the running program (for
    // example build/kv-decode beside build/korvel3d), or in the directory
    // KV_HELPER_DIR names; empty when there is none.
    static std::string FindExecutable(const std::string& name);

    // Gives the child descriptor fd as number childFd (3 or above); call
    // before Start.  The descriptor stays the caller's.
    void Inherit(int fd, int childFd);

    // Starts executable with arguments (argv[0] is made from the path) under
    // limits, in environment (NAME=value words; null for this process's own
    // now).  False, with the ending set to NotStarted, when it cannot.
    bool Start(const std::string& executable, const std::vector<std::string>& arguments,
               const HelperLimits& limits, const std::vector<std::string>* environment = nullptr);
    // This process's environment as NAME=value words: for a child started
    // on another thread, which must not read it while a script may change
    // it.
    static std::vector<std::string> CurrentEnvironment();
    bool Running() const { return pid > 0 && !ended; }
    // Starts the wall-time clock again from now: for a child started ahead
    // of its work (one that waits, ready, for its request), the time limit
    // counts from the request.
    void RestartClock();
    pid_t Pid() const { return pid; }

    // Sends bytes on the child's standard input; false when it has gone.
    bool Send(const void* bytes, size_t size);
    bool Send(const std::string& bytes) { return Send(bytes.data(), bytes.size()); }
    // Ends the child's standard input (it reads the end of its request).
    void CloseInput();

    // Waits for the child to end, reading its reply and diagnostics, and
    // kills it at the wall-time deadline or when it writes more than the
    // output bound.  Answers how it ended (also kept in Ending()).
    const HelperEnding& Finish();
    // Waits as Finish does, but only until the child has closed its
    // standard output and error stream: true then, with all it wrote, while
    // it may still be ending (a process's end can take milliseconds; Poll,
    // Finish or the destructor reaps it).  False when it ended or was
    // killed first: Finish then says how.
    bool AwaitOutput();
    // Without waiting: reads what output there is and answers true when the
    // child has ended (its ending is then set); for children that run on,
    // such as a movie player.  The wall-time deadline applies here too.
    bool Poll();
    // Poll for a child that runs on, waiting up to milliseconds for output
    // (or the child's end) when none is there yet.
    bool PollFor(int milliseconds);
    // Hands over what the child wrote so far on standard output or on its
    // error stream, and forgets it: for a child that runs on, the output
    // bound then counts only what waits to be taken.
    std::string TakeReply();
    std::string TakeDiagnostics();
    // Kills the child's process group and reaps it; its ending is set
    // (TimedOut when it had to be killed for lateness, Signalled otherwise).
    void Kill();

    // What the child wrote on standard output and on its error stream, at
    // most the output bound together.
    const std::string& Reply() const { return reply; }
    const std::string& Diagnostics() const { return diagnostics; }
    const HelperEnding& Ending() const { return ending; }
    const HelperLimits& Limits() const { return limits; }
    // The descriptor of the reply pipe, for a caller that waits on several
    // things at once (poll it, then call Poll); -1 when closed.
    int ReplyFd() const { return replyFd; }

private:
    // Reads what is waiting on the output pipes, at most timeoutMs; false
    // when the output bound was passed.
    bool ReadOutput(int timeoutMs);
    // Reads the output until the child ends, or with outputOnly until it
    // has closed both pipes; kills it at the deadline or the output bound.
    void Wait(bool outputOnly);
    // Reaps the child without blocking (or blocking); true when it ended.
    bool Reap(bool block);
    void SetEnding(int status);
    void CloseAll();
    double SecondsLeft() const;

    pid_t pid = -1;
    bool ended = false;
    bool killedForTime = false, killedForOutput = false;
    int requestFd = -1, replyFd = -1, diagnosticsFd = -1;
    int pidFd = -1;  // readable when the child has ended
    bool SanitizerMemoryLimitReached() const;
    double startedAt = 0.0;
    std::vector<std::pair<int, int>> inherited;  // (parent fd, child fd)
    HelperLimits limits;
    HelperEnding ending;
    std::string reply, diagnostics;
};

#endif
