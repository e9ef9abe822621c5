// Child processes, their limits and their shared memory; see HelperProcess.h.
// The one unit that spawns processes and maps memfds.
#include "helpers/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

#include "core/NumberReaders.h"
#include "core/ParallelFor.h"
#include "helpers/SharedPages.h"

// Starts helper processes, bounds what they may use, collects what they write and sorts out how
// they ended; it also holds the shared memory passed to them. Start wires three channels to the
// child and sets its limits, Send and CloseInput deliver the request, and ReadOutput gathers reply
// and diagnostics under one bound. Wait and PollFor check output, clock and child in turn, and a
// bound that is passed sets a flag before Kill. Reap then collects the exit status once, and
// SetEnding reads the flags first, so the flag must be set before the kill. Finish picks up late
// output and closes the descriptors.
extern char** environ;

namespace {

// Shared memory that is populated goes in pieces of this size, on at most
// this many threads: beyond four, the threads mostly wait for one another
// on the memory's locks.
const size_t PopulatePiece = size_t(4) << 20;
const unsigned PopulateThreads = 4;

// Monotonic, so that setting the system's clock neither cuts a child's wall time short nor
// stretches it.
double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Reads errno as it stands: call it straight after the call that failed, before any clean-up that
// might change errno.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void SetReason(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
}

// Leaves -1 behind, which the rest of the unit takes as closed; that makes a second close harmless
// and keeps a reused number from being closed by mistake.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A whole number from the environment within [low, high]; 0 when unset or
// out of range.
long long EnvironmentNumber(const char* name, long long low, long long high) {
    long long value = 0;
    return ReadWholeNumber(std::getenv(name), low, high, value) ? value : 0;
}

// Signal 11 gives "SIGSEGV". A number without an abbreviation, such as a real-time signal, gives
// "signal 40".
std::string SignalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

// Whole seconds are said without a decimal: 60.0 gives "60 s", 2.5 gives "2.5 s".
std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, seconds == double((long long)seconds) ? "%.0f s" : "%.1f s", seconds);
    return text;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// The environment a child gets: base, and in a sanitizer build the
// sanitizer's memory bounds in place of RLIMIT_AS.
std::vector<std::string> ChildEnvironment(const HelperLimits& limits, const std::vector<std::string>& base) {
    std::vector<std::string> words;
    std::string sanitizer, undefined;
    // Both sanitizer settings are held back rather than copied, so that the bounds below join what
    // the user set in one variable instead of adding a second of the same name.
    for (const std::string& e : base) {
        if (UnderAddressSanitizer && e.compare(0, 13, "ASAN_OPTIONS=") == 0)
            sanitizer = e.substr(13);
        else if (UnderAddressSanitizer && e.compare(0, 14, "UBSAN_OPTIONS=") == 0)
            undefined = e.substr(14);
        else if (e.compare(0, sizeof HelperEnvironment::Parent, std::string(HelperEnvironment::Parent) + "=") != 0)
            words.push_back(e);
    }
    // Our own process id, in place of any value that came with base: a helper started by a helper
    // is told its direct starter.
    words.push_back(std::string(HelperEnvironment::Parent) + "=" + std::to_string(getpid()));
    if (UnderAddressSanitizer) {
        if (!sanitizer.empty()) sanitizer += ":";
        sanitizer += "detect_leaks=0:allocator_may_return_null=1:exitcode=" + std::to_string(HelperExit::SanitizerReport);
        // A limit of 2 GB gives a soft bound of 2048 MB and a hard one of 3072 MB. At least 1 MB
        // is passed on, since a limit below a megabyte would otherwise shift down to 0.
        if (limits.memoryBytes) {
            const uint64_t mb = std::max<uint64_t>(limits.memoryBytes >> 20, 1);
            sanitizer += ":soft_rss_limit_mb=" + std::to_string(mb) + ":hard_rss_limit_mb=" + std::to_string(mb + mb / 2);
        }
    }
    if (UnderAddressSanitizer) {
        // The undefined-behaviour checker stops a child with its own exit code.
        if (!undefined.empty()) undefined += ":";
        undefined += "exitcode=" + std::to_string(HelperExit::SanitizerReport);
        words.push_back("UBSAN_OPTIONS=" + undefined);
    }
    if (!sanitizer.empty()) words.push_back("ASAN_OPTIONS=" + sanitizer);
    return words;
}

// Sets another process's limit from outside. The hard limit is never below the soft one, so
// leaving hard out makes both equal to value. ESRCH counts as success: the child is already gone,
// and how it ended is for Reap to tell, not a failure to start.
bool SetLimit(pid_t pid, int resource, uint64_t value, uint64_t hard = 0) {
    rlimit limit;
    limit.rlim_cur = value;
    limit.rlim_max = std::max(value, hard);
    return prlimit(pid, static_cast<__rlimit_resource>(resource), &limit, nullptr) == 0 || errno == ESRCH;
}

// No core files from the child: its soft limit is 0, its hard limit stays.
// Lowering the hard limit as well raced with the sanitizer runtime's own
// start in the child, which reads the core limit and sets it back with the
// hard limit it read, and dies when that is refused.
bool SetNoCore(pid_t pid) {
    rlimit limit;
    if (prlimit(pid, RLIMIT_CORE, nullptr, &limit) != 0) return errno == ESRCH;
    limit.rlim_cur = 0;
    return prlimit(pid, RLIMIT_CORE, &limit, nullptr) == 0 || errno == ESRCH;
}

}  // namespace

// ---- HelperExit ----

bool HelperExit::AllowMore(uint64_t bytes) {
    rlimit limit;
    if (UnderAddressSanitizer || getrlimit(RLIMIT_AS, &limit) != 0) return false;
    if (limit.rlim_cur == RLIM_INFINITY) return true;
    // The room is compared by subtracting from the hard limit, as adding bytes to the soft one
    // could overflow. With 2 GB soft and 3 GB hard, 1 GB more is granted and 1.5 GB is refused
    // with the limit unchanged. Each grant uses up room for the next.
    if (bytes > limit.rlim_max || limit.rlim_cur > limit.rlim_max - bytes) return false;
    limit.rlim_cur += bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// ---- HelperLimits ----

HelperLimits HelperLimits::FromEnvironment() {
    HelperLimits limits;
    if (const long long mb = EnvironmentNumber("KV_HELPER_MEMORY_MB", 256, 1 << 20)) limits.memoryBytes = uint64_t(mb) << 20;
    // 90 here gives 90 s of wall time and 180 s of processor time. The upper bound of 86400 keeps
    // the doubled value well within an int.
    if (const long long s = EnvironmentNumber("KV_HELPER_SECONDS", 1, 86400)) {
        limits.wallSeconds = double(s);
        limits.cpuSeconds = int(2 * s);
    }
    if (const long long kb = EnvironmentNumber("KV_HELPER_OUTPUT_KB", 1, 1 << 20)) limits.outputBytes = size_t(kb) << 10;
    return limits;
}

// 1610612736 bytes give "1.5 GB" and 2147483648 give "2 GB". Megabytes are rounded down and
// kilobytes up, so a single byte reads as "1 KB" and not as nothing.
std::string HelperLimits::SizeText(uint64_t bytes) {
    const uint64_t gb = uint64_t(1) << 30, mb = uint64_t(1) << 20;
    char text[48];
    if (bytes >= gb) {
        // A tenth of a gigabyte, and no ".0" (a limit with a small file's
        // size added reads as the limit).
        std::snprintf(text, sizeof text, "%.1f", double(bytes) / double(gb));
        std::string figure = text;
        if (figure.size() > 2 && figure.compare(figure.size() - 2, 2, ".0") == 0) figure.resize(figure.size() - 2);
        return figure + " GB";
    } else if (bytes >= mb)
        std::snprintf(text, sizeof text, "%llu MB", (unsigned long long)(bytes / mb));
    else
        std::snprintf(text, sizeof text, "%llu KB", (unsigned long long)((bytes + 1023) / 1024));
    return text;
}

// ---- HelperEnding ----

std::string HelperEnding::Describe(const HelperLimits& limits, const std::string& role) const {
    switch (kind) {
    case Kind::NotStarted:
        return "the " + role + " could not be started (" + detail + ")";
    case Kind::Exited:
        // An exit with OutOfMemory does not come this way: SetEnding has already turned it into
        // the kind of that name.
        if (exitCode == HelperExit::Done || exitCode == HelperExit::Refused) return "";
        if (exitCode == HelperExit::BadRequest) return "the " + role + " did not understand its request";
        if (exitCode == HelperExit::SanitizerReport) return "the " + role + " stopped on this file (a sanitizer report)";
        if (exitCode == HelperExit::Unconfined) return "the " + role + " could not be confined by this system";
        return "the " + role + " ended with exit code " + std::to_string(exitCode);
    case Kind::Signalled:
        return "the " + role + " stopped on this file (" + SignalName(signal) + ")";
    case Kind::OutOfMemory:
        return "needed more than " + HelperLimits::SizeText(limits.memoryBytes);
    case Kind::CpuTime:
        return "took longer than " + SecondsText(limits.cpuSeconds) + " of processor time";
    case Kind::FileSize:
        return "wrote more than " + HelperLimits::SizeText(limits.fileBytes);
    case Kind::TimedOut:
        return "took longer than " + SecondsText(limits.wallSeconds);
    case Kind::TooMuchOutput:
        return "wrote more than " + HelperLimits::SizeText(limits.outputBytes) + " of output";
    case Kind::GivenUp:
        return "the load was given up";
    }
    return "";
}

// ---- MappedBytes ----

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
    // Without this test a move onto itself would unmap the very bytes it is meant to keep.
    if (this != &other) {
        Reset();
        data = other.data;
        size = other.size;
        other.data = nullptr;
        other.size = 0;
    }
    return *this;
}

void MappedBytes::Reset() {
    Unmap(data, size);
    data = nullptr;
    size = 0;
}

// Hands the mapping over without unmapping it. The caller needs both values, since Unmap must be
// told the size again.
std::pair<void*, size_t> MappedBytes::Release() {
    std::pair<void*, size_t> given(data, size);
    data = nullptr;
    size = 0;
    return given;
}

void MappedBytes::Unmap(void* data, size_t size) {
    if (data && size > 0) munmap(data, size);
}

// ---- SharedMemory ----

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        Close();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

bool SharedMemory::Create(const char* name, std::string* reason) {
    Close();
    // Close-on-exec keeps the memory out of other programs started meanwhile; a child gets it by
    // Inherit, whose copy drops the flag. Sealing has to be allowed at creation, or SealSize would
    // be refused later.
    fd = memfd_create(name ? name : "korvel3d", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        SetReason(reason, ErrnoText("memfd_create"));
        return false;
    }
    return true;
}

// Takes ownership: the descriptor is closed by Close or when another one takes its place.
void SharedMemory::Adopt(int descriptor) {
    Close();
    fd = descriptor;
}

void SharedMemory::Close() { CloseFd(fd); }

// -1 stands for no descriptor or a failed fstat, which Map tells apart from an empty memory of
// size 0.
int64_t SharedMemory::Size() const {
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return -1;
    return int64_t(info.st_size);
}

bool SharedMemory::Resize(uint64_t bytes, std::string* reason) {
    if (fd < 0 || bytes > uint64_t(INT64_MAX)) {
        SetReason(reason, "no shared memory of that size");
        return false;
    }
    // This sets the length only. Pages are allocated when first touched, or ahead of that by Map
    // with populate.
    if (ftruncate(fd, off_t(bytes)) != 0) {
        SetReason(reason, ErrnoText("ftruncate"));
        return false;
    }
    return true;
}

// After this neither side can change the size, so a mapping cannot lose its end under a reader,
// which would raise SIGBUS. Resize to the final size first: a later change of size fails.
bool SharedMemory::SealSize() {
    return fd >= 0 && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) == 0;
}

MappedBytes SharedMemory::Map(size_t size, std::string* reason, bool populate) const {
    const int64_t have = Size();
    // Mapping past the end of the memory would succeed and then raise SIGBUS at the first touch
    // there, so the size is checked beforehand. The size may be smaller than the memory, never
    // larger.
    if (size == 0 || have < 0 || uint64_t(have) < size) {
        SetReason(reason, "the shared memory holds " + std::to_string(have) + " bytes, not " + std::to_string(size));
        return MappedBytes();
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        SetReason(reason, ErrnoText("mmap"));
        return MappedBytes();
    }
    if (!populate) return MappedBytes(data, size);
    // The pages are mapped (and allocated where there are none yet) in
    // pieces on several cores, as for reading: a child filled them, and
    // the system maps pages that exist several to a fault.  (fallocate would take the file's lock for all of it.)  Like a
    // fallocate, this fails where memory runs out, instead of a fault when
    // a page is first touched.
    const size_t pieces = (size + PopulatePiece - 1) / PopulatePiece;
    std::atomic<int> failure{0};
    ParallelFor::Run(pieces, 1, [&](size_t begin, size_t end) {
        // A failure in one thread stops the others at their next piece, since the whole mapping is
        // dropped anyway.
        for (size_t i = begin; i < end && failure == 0; ++i) {
            const size_t offset = i * PopulatePiece, length = std::min(PopulatePiece, size - offset);
            if (const int error = SharedPages::Populate(static_cast<char*>(data) + offset, length, false)) failure = error;
        }
    }, PopulateThreads);
    if (failure == 0) return MappedBytes(data, size);
    munmap(data, size);
    // A system without it allocates every page at once, on one core.
    if (failure == EINVAL) {
        // Pages are reserved before mapping because MAP_POPULATE does not report a page it could
        // not get: mmap would succeed and the fault would come later.
        if (fallocate(fd, 0, 0, off_t(size)) != 0) {
            SetReason(reason, ErrnoText("fallocate"));
            return MappedBytes();
        }
        data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (data != MAP_FAILED) return MappedBytes(data, size);
        SetReason(reason, ErrnoText("mmap"));
        return MappedBytes();
    }
    // The error came from a worker thread, and errno belongs to each thread, so it is put back
    // here for ErrnoText.
    errno = failure;
    SetReason(reason, ErrnoText("madvise"));
    return MappedBytes();
}

// ---- HelperProcess ----

HelperProcess::~HelperProcess() {
    // Kill also waits for the child, so that destroying the object leaves neither a running helper
    // nor a zombie.
    if (Running()) Kill();
    CloseAll();
}

std::string HelperProcess::FindExecutable(const std::string& name) {
    std::string directory;
    // A directory set in the environment takes the place of the program's own and is not combined
    // with it: a helper missing there is not looked for elsewhere, and the answer is empty.
    if (const char* dir = std::getenv("KV_HELPER_DIR"); dir && *dir) {
        directory = dir;
    } else {
        char self[PATH_MAX];
        // readlink writes no terminator, so one byte is kept free for it. A program at
        // /opt/app/viewer looks for its helpers in /opt/app.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return "";
        self[n] = '\0';
        directory = self;
        const size_t slash = directory.rfind('/');
        directory = slash == std::string::npos ? "." : directory.substr(0, slash);
    }
    const std::string path = directory + "/" + name;
    return access(path.c_str(), X_OK) == 0 ? path : "";
}

void HelperProcess::Inherit(int fd, int childFd) {
    // Numbers 0 to 2 belong to request, reply and diagnostics; a pair that asks for one of them,
    // or has no descriptor, is dropped silently. Call this before Start, and keep fd open until
    // then, as Start is what copies it.
    if (fd >= 0 && childFd >= 3) inherited.emplace_back(fd, childFd);
}

std::vector<std::string> HelperProcess::CurrentEnvironment() {
    std::vector<std::string> words;
    for (char** e = environ; e && *e; ++e) words.push_back(*e);
    return words;
}

bool HelperProcess::Start(const std::string& executable, const std::vector<std::string>& arguments,
                          const HelperLimits& chosen, const std::vector<std::string>* base) {
    limits = chosen;
    ending = HelperEnding();
    reply.clear();
    diagnostics.clear();
    killedForTime = killedForOutput = givenUp = false;
    ended = false;
    auto fail = [this](const std::string& why) {
        ending.kind = HelperEnding::Kind::NotStarted;
        ending.detail = why;
        CloseAll();
        return false;
    };
    if (pid > 0) return fail("a child is already running");
    int request[2], replyPipe[2], diagnosticsPipe[2];
    // A socket pair rather than a pipe for the request, because Send relies on a send flag that
    // pipes do not have. Close-on-exec on all ends keeps them out of other children, which would
    // otherwise hold them open and delay the end of file.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, request) != 0) return fail(ErrnoText("socketpair"));
    if (pipe2(replyPipe, O_CLOEXEC) != 0) {
        close(request[0]), close(request[1]);
        return fail(ErrnoText("pipe"));
    }
    if (pipe2(diagnosticsPipe, O_CLOEXEC) != 0) {
        close(request[0]), close(request[1]), close(replyPipe[0]), close(replyPipe[1]);
        return fail(ErrnoText("pipe"));
    }
    requestFd = request[0];
    replyFd = replyPipe[0];
    diagnosticsFd = diagnosticsPipe[0];

    // The child's descriptors: copies above every target number first, so
    // that one dup2 never overwrites a source another still needs.
    std::vector<std::pair<int, int>> wanted = {{request[1], 0}, {replyPipe[1], 1}, {diagnosticsPipe[1], 2}};
    wanted.insert(wanted.end(), inherited.begin(), inherited.end());
    // If a caller asked for child numbers 3 and 5, highest is 5 and the copies start at 6. The
    // dup2 calls then fill 0 to 5 from sources outside that range, and as source and target always
    // differ, each target loses its close-on-exec flag.
    int highest = 2;
    for (const auto& w : wanted) highest = std::max(highest, w.second);
    std::vector<int> copies;
    bool copied = true;
    for (const auto& w : wanted) {
        const int copy = fcntl(w.first, F_DUPFD_CLOEXEC, highest + 1);
        if (copy < 0) copied = false;
        copies.push_back(copy);
    }
    // The child's ends must not stay open here, or the reply and diagnostics would never reach end
    // of file. The copies go for the same reason once the child is spawned.
    close(request[1]), close(replyPipe[1]), close(diagnosticsPipe[1]);
    auto closeCopies = [&copies] {
        for (int c : copies)
            if (c >= 0) close(c);
    };
    if (!copied) {
        closeCopies();
        return fail(ErrnoText("fcntl"));
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (size_t i = 0; i < wanted.size(); ++i) posix_spawn_file_actions_adddup2(&actions, copies[i], wanted[i].second);
    // Runs after the dup2 calls, in the order added, and closes the copies along with whatever
    // else the child would have inherited above its own numbers.
    posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored and blocked signals survive an exec. Resetting both makes SIGXCPU and SIGXFSZ end
    // the child by default, which SetEnding relies on to name the limit that was reached.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 puts the child in a new group numbered by its own pid, so that Kill can reach its
    // descendants too.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> words;
    words.push_back(executable);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, as envp does into environment; neither vector may change until
    // posix_spawn has returned.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    std::vector<std::string> environment = ChildEnvironment(limits, base ? *base : CurrentEnvironment());
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    closeCopies();
    if (spawned != 0) {
        // posix_spawn returns its error instead of setting errno, which is where ErrnoText looks.
        errno = spawned;
        return fail(ErrnoText(executable.c_str()));
    }
    pid = child;
    startedAt = Now();
    // Becomes readable when the child ends, which wakes the poll in ReadOutput at once. Where the
    // system has no such call it is -1, and Wait then relies on the pipes and on short sleeps.
    pidFd = int(syscall(SYS_pidfd_open, pid, 0));

    // The limits hold before the child has its request, so before it opens
    // any outside file.
    const bool limited = SetNoCore(pid) &&
                         (!limits.memoryBytes || UnderAddressSanitizer ||
                          SetLimit(pid, RLIMIT_AS, limits.memoryBytes, limits.memoryBytes + limits.headroomBytes)) &&
                         (!limits.cpuSeconds || SetLimit(pid, RLIMIT_CPU, uint64_t(limits.cpuSeconds), uint64_t(limits.cpuSeconds) + 2)) &&
                         (!limits.fileBytes || SetLimit(pid, RLIMIT_FSIZE, limits.fileBytes));
    if (!limited) {
        // The order matters: the reason is taken before Kill can change errno, and the ending is
        // written after it, because Kill reaps the child and SetEnding would overwrite it.
        const std::string why = ErrnoText("prlimit");
        Kill();
        ending.kind = HelperEnding::Kind::NotStarted;
        ending.detail = why;
        return false;
    }
    return true;
}

// Repeats until all is sent, since a send may take only a part. If the child has gone,
// MSG_NOSIGNAL turns the SIGPIPE that would end this process into a plain failure. With the input
// already closed, only an empty request succeeds.
bool HelperProcess::Send(const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0 && requestFd >= 0) {
        const ssize_t n = send(requestFd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return size == 0;
}

void HelperProcess::CloseInput() { CloseFd(requestFd); }

void HelperProcess::RestartClock() { startedAt = Now(); }

double HelperProcess::SecondsLeft() const {
    // No wall limit reads as a very long time, so callers need no separate case for it.
    if (!(limits.wallSeconds > 0.0)) return 1e9;
    return limits.wallSeconds - (Now() - startedAt);
}

// One round: waits up to timeoutMs, then reads at most 64 KB from each pipe that has something.
// False means one thing only, that the output bound was passed; a timeout, an interrupted poll and
// closed pipes all answer true, so callers must check for the child's end themselves.
bool HelperProcess::ReadOutput(int timeoutMs) {
    pollfd fds[3];
    int count = 0;
    if (replyFd >= 0) fds[count++] = {replyFd, POLLIN, 0};
    if (diagnosticsFd >= 0) fds[count++] = {diagnosticsFd, POLLIN, 0};
    if (pidFd >= 0 && !ended) fds[count++] = {pidFd, POLLIN, 0};
    if (count == 0) return true;
    if (poll(fds, nfds_t(count), timeoutMs) <= 0) return true;
    for (int i = 0; i < count; ++i) {
        // The pidfd is there only to end the wait; the child is collected by Reap.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)) || fds[i].fd == pidFd) continue;
        // A reference to the member itself, so that closing at end of file also marks the pipe as
        // closed for the loops that test it.
        int& fd = fds[i].fd == replyFd ? replyFd : diagnosticsFd;
        std::string& into = fds[i].fd == replyFd ? reply : diagnostics;
        char chunk[65536];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            CloseFd(fd);
            continue;
        }
        // Reply and diagnostics share the bound. With 262144 allowed and 260000 held, room is
        // 2144: a chunk of 4096 keeps its first 2144 bytes and fails, while one of exactly 2144
        // still passes.
        const size_t room = limits.outputBytes - std::min(limits.outputBytes, reply.size() + diagnostics.size());
        if (limits.outputBytes && size_t(n) > room) {
            into.append(chunk, room);
            return false;
        }
        into.append(chunk, size_t(n));
    }
    return true;
}

// True means there is nothing left to wait for, including when no child was started. The status
// can be collected only once, which is why ended is set here and tested before each wait.
bool HelperProcess::Reap(bool block) {
    if (pid <= 0) return true;
    if (ended) return true;
    int status = 0;
    rusage usage;
    std::memset(&usage, 0, sizeof usage);
    pid_t got;
    do {
        got = wait4(pid, &status, block ? 0 : WNOHANG, &usage);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return false;
    ended = true;
    if (got < 0) {  // reaped elsewhere: nothing is known of how it ended
        ending.kind = HelperEnding::Kind::Signalled;
        ending.signal = SIGKILL;
        return true;
    }
    SetEnding(status);
    // The processor time limit has a second stage two seconds above the first: with 120 s, SIGXCPU
    // comes at 120 and SIGKILL at 122 for a child that survived the first. A SIGKILL after that
    // much use counts as the time limit, unless this side killed for wall time or output.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && limits.cpuSeconds &&
        usage.ru_utime.tv_sec + usage.ru_stime.tv_sec >= limits.cpuSeconds && !killedForTime && !killedForOutput)
        ending.kind = HelperEnding::Kind::CpuTime;
    return true;
}

void HelperProcess::SetEnding(int status) {
    ending = HelperEnding();
    using Kind = HelperEnding::Kind;
    // Our own reasons come before the status, as those kills all look like the same SIGKILL. A
    // child that exited just before the kill reached it is still reported under the flag.
    if (givenUp) {
        ending.kind = Kind::GivenUp;
    } else if (killedForTime) {
        ending.kind = Kind::TimedOut;
    } else if (killedForOutput) {
        ending.kind = Kind::TooMuchOutput;
    } else if (WIFEXITED(status)) {
        ending.exitCode = WEXITSTATUS(status);
        // Code 70 is the child's own word for a failed allocation. Code 72 covers any sanitizer
        // report, so it counts as memory only when the diagnostics say so.
        const bool memory = ending.exitCode == HelperExit::OutOfMemory ||
                            (ending.exitCode == HelperExit::SanitizerReport && SanitizerMemoryLimitReached());
        ending.kind = memory ? Kind::OutOfMemory : Kind::Exited;
    } else if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
        if (ending.signal == SIGXCPU)
            ending.kind = Kind::CpuTime;
        else if (ending.signal == SIGXFSZ)
            ending.kind = Kind::FileSize;
        else
            ending.kind = Kind::Signalled;
    }
}

bool HelperProcess::SanitizerMemoryLimitReached() const {
    // The sanitizer's words when its RSS limit stopped an allocation.
    return diagnostics.find("rss limit exhausted") != std::string::npos;
}

void HelperProcess::Wait(bool outputOnly) {
    // A child that reads its request up to the end of file would otherwise wait for more until the
    // deadline.
    CloseInput();
    while (pid > 0 && !ended && !(outputOnly && replyFd < 0 && diagnosticsFd < 0)) {
        const double left = SecondsLeft();
        if (left <= 0.0) {
            killedForTime = true;
            Kill();
            break;
        }
        // With a caller between the slices, they are short: it keeps a
        // window answering.
        const double slice = between ? double(BetweenMilliseconds) : 1000.0;
        // The extra millisecond keeps the last wait from rounding down to 0 and spinning: with
        // 0.0004 s left, 1.4 becomes 1 ms. The minimum is taken before the conversion, as an
        // unlimited clock gives a figure too large for an int.
        if (!ReadOutput(int(std::min(left * 1000.0 + 1.0, slice)))) {
            killedForOutput = true;
            Kill();
            break;
        }
        if (Reap(false)) break;
        if (between && !between(*this)) {
            // Set before Kill, which reaps the child and settles the ending from this flag.
            givenUp = true;
            Kill();
            break;
        }
        // Both pipes closed and no pidfd: nothing to wait on but the clock.
        if (replyFd < 0 && diagnosticsFd < 0 && pidFd < 0) usleep(2000);
    }
}

bool HelperProcess::AwaitOutput() {
    Wait(true);
    // True only if the child closed both outputs and still runs; it has not been collected, so
    // Finish is still needed. False means it ended or was killed, and the ending tells which.
    return pid > 0 && !ended && replyFd < 0 && diagnosticsFd < 0;
}

const HelperEnding& HelperProcess::Finish() {
    Wait(false);
    // What the child wrote just before it ended; a descendant that holds
    // the pipes open cannot keep this waiting.
    for (int round = 0; round < 64 && (replyFd >= 0 || diagnosticsFd >= 0); ++round) {
        const size_t before = reply.size() + diagnostics.size();
        // Passing the output bound here only stops the reading: the child has been collected and
        // its ending stays as it is.
        if (!ReadOutput(0)) break;
        if (reply.size() + diagnostics.size() == before) break;
    }
    // The sanitizer says on the diagnostics that its RSS limit stopped an
    // allocation, and that may arrive after the child was reaped.  A crash
    // that follows (a library aborting on the allocation it was refused) is
    // the memory limit's doing, as a crash after a failed allocation is in
    // the ordinary build.
    const bool sanitizerStop = ending.kind == HelperEnding::Kind::Signalled ||
                               (ending.kind == HelperEnding::Kind::Exited && ending.exitCode == HelperExit::SanitizerReport);
    if (sanitizerStop && SanitizerMemoryLimitReached()) ending.kind = HelperEnding::Kind::OutOfMemory;
    CloseAll();
    return ending;
}

bool HelperProcess::Poll() { return PollFor(0); }

// The clock is looked at after the wait, so a call may pass the deadline by up to the given time.
// Unlike Wait, this neither closes the input nor calls between. A negative time becomes 0, since
// poll would take it as waiting without end.
bool HelperProcess::PollFor(int milliseconds) {
    if (pid <= 0 || ended) return true;
    if (!ReadOutput(std::max(milliseconds, 0))) {
        killedForOutput = true;
        Kill();
        return true;
    }
    if (SecondsLeft() <= 0.0) {
        killedForTime = true;
        Kill();
        return true;
    }
    return Reap(false);
}

// Leaves the reply empty, and as the bound counts what is held, taking it while the child runs
// makes room for more.
std::string HelperProcess::TakeReply() { return std::exchange(reply, std::string()); }

std::string HelperProcess::TakeDiagnostics() { return std::exchange(diagnostics, std::string()); }

void HelperProcess::Kill() {
    if (pid <= 0 || ended) return;
    // The child is not reaped yet, so its group cannot have been reused.
    kill(-pid, SIGKILL);
    // Reaches the child itself even if it has moved to another group.
    kill(pid, SIGKILL);
    Reap(true);
}

void HelperProcess::GiveUp() {
    // A child that has already ended keeps its real ending.
    if (pid <= 0 || ended) return;
    givenUp = true;
    Kill();
}

void HelperProcess::CloseAll() {
    CloseFd(requestFd);
    CloseFd(replyFd);
    CloseFd(diagnosticsFd);
    CloseFd(pidFd);
}
