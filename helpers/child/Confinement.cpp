// A helper's confinement through the kernel's own means; see Confinement.h.
#include "helpers/child/Confinement.h"

#include <errno.h>
#include <fcntl.h>
#include <seccomp.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "helpers/HelperWiring.h"

namespace {

// Landlock's interface as the kernel defines it (the C library has no
// wrappers, and the system's header may be older than the kernel).
struct RulesetAttributes {
    uint64_t handledFs;
    uint64_t handledNet;  // version 4 on
    uint64_t scoped;      // version 6 on
};
struct PathBeneath {
    uint64_t allowed;
    int32_t parentFd;
} __attribute__((packed));
constexpr unsigned CreateRulesetVersion = 1U << 0;
constexpr int RulePathBeneath = 1;
constexpr uint64_t FsExecute = 1ULL << 0, FsReadFile = 1ULL << 2, FsReadDir = 1ULL << 3;
// Every right over files of version 1: writing, removing and making any
// kind of node; version 2 adds linking or renaming across folders, 3
// truncating, 5 device ioctls.
constexpr uint64_t FsVersion1 = (1ULL << 13) - 1, FsRefer = 1ULL << 13, FsIoctlDev = 1ULL << 15;
constexpr uint64_t NetBindTcp = 1ULL << 0, NetConnectTcp = 1ULL << 1;
constexpr uint64_t ScopeAbstractUnix = 1ULL << 0, ScopeSignal = 1ULL << 1;

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#define SYS_landlock_add_rule 445
#define SYS_landlock_restrict_self 446
#endif

constexpr uint64_t ReadRights = FsReadFile | FsReadDir | FsExecute;

std::atomic<bool> applied{false};
// What Prepare did ahead of the file: whether it ran, what failed, what the
// kernel lacks, and the rule set that Apply completes (-1 for none).
struct Prepared {
    bool done = false;
    std::string problems, lacking;
    int ruleset = -1;
} prepared;

// Adds problem to problems ("; " between).
void AddProblem(std::string& problems, const std::string& problem) {
    if (!problem.empty()) problems += (problems.empty() ? "" : "; ") + problem;
}
std::mutex refusedLock;
std::string refused;

// The kernel's Landlock version; 0 when it offers none.
int LandlockVersion() {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, CreateRulesetVersion);
    return version > 0 ? int(version) : 0;
}

// Lets the process read beneath folder (and run nothing it could not
// already); false when the folder cannot be opened (it is then simply not
// readable).
bool AllowBeneath(int ruleset, const std::string& folder, uint64_t rights) {
    const int fd = int(syscall(SYS_openat, AT_FDCWD, folder.c_str(), O_PATH | O_CLOEXEC, 0));
    if (fd < 0) return false;
    PathBeneath rule{rights, fd};
    const bool added = syscall(SYS_landlock_add_rule, ruleset, RulePathBeneath, &rule, 0) == 0;
    close(fd);
    return added;
}

// Landlock's rule set: opens for reading only, beneath the system's
// folders (Apply adds the file's); no TCP from version 4 on; no signals to,
// nor abstract sockets of, processes outside from version 6 on.  Its
// descriptor, or -1 with why not in problem (or with lacking telling that
// the kernel offers none).
int MakeRuleset(std::string& problem, std::string& lacking) {
    const int version = LandlockVersion();
    if (version == 0) {
        lacking = "the kernel offers no Landlock: file opens are not limited to the file's folder";
        return -1;
    }
    RulesetAttributes attributes{};
    attributes.handledFs = FsVersion1 | (version >= 2 ? FsRefer : 0) | (version >= 5 ? FsIoctlDev : 0);
    size_t size = sizeof(uint64_t);
    if (version >= 4) {
        attributes.handledNet = NetBindTcp | NetConnectTcp;
        size = 2 * sizeof(uint64_t);
    }
    if (version >= 6) {
        attributes.scoped = ScopeAbstractUnix | ScopeSignal;
        size = sizeof attributes;
    }
    if (version < 4) lacking = "the kernel's Landlock has no network rules (the seccomp filter denies sockets)";
    const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0) {
        problem = std::string("landlock_create_ruleset: ") + std::strerror(errno);
        return -1;
    }
    for (const std::string& folder : Confinement::SystemFolders()) AllowBeneath(ruleset, folder, ReadRights);
    return ruleset;
}

// Adds readable to the rule set and puts it in force, closing it.  Empty
// when in force, else why not.
std::string RestrictFiles(int ruleset, const std::vector<std::string>& readable) {
    for (const std::string& folder : readable)
        if (!folder.empty()) AllowBeneath(ruleset, folder, ReadRights);
    const bool restricted = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    const int error = errno;
    close(ruleset);
    return restricted ? "" : std::string("landlock_restrict_self: ") + std::strerror(error);
}

// The seccomp filter: no programs started, no socket but a local one, no
// connection, binding or listening, no tracing, no io_uring (whose opens
// would pass the check below).  Empty when in force, else why not.
std::string FilterCalls() {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) return "seccomp_init failed";
    const uint32_t deny = SCMP_ACT_ERRNO(EACCES);
    int failed = 0;
    for (int call : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
                     SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(ptrace), SCMP_SYS(process_vm_writev),
                     SCMP_SYS(io_uring_setup)})
        failed |= seccomp_rule_add(filter, deny, call, 0);
    failed |= seccomp_rule_add(filter, deny, SCMP_SYS(socket), 1, SCMP_A0(SCMP_CMP_NE, AF_UNIX));
    failed |= seccomp_rule_add(filter, deny, SCMP_SYS(socketpair), 1, SCMP_A0(SCMP_CMP_NE, AF_UNIX));
    const int loaded = failed ? failed : seccomp_load(filter);
    seccomp_release(filter);
    return loaded == 0 ? "" : std::string("seccomp: ") + std::strerror(-loaded);
}

// Opens path as openat(2) does; once confined, anything but a regular file
// or a folder is closed again and refused (EACCES), before a read could
// block or run on: the open itself is non-blocking.
int CheckedOpen(int folder, const char* path, int flags, mode_t mode) {
    if (!applied.load(std::memory_order_acquire) || (flags & O_PATH))
        return int(syscall(SYS_openat, folder, path, flags, mode));
    const int fd = int(syscall(SYS_openat, folder, path, flags | O_NONBLOCK | O_NOCTTY, mode));
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        // The status flags the caller asked for, without the O_NONBLOCK
        // added here: one call, no F_GETFL (O_ASYNC is not set by open).
        if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & (O_APPEND | O_DIRECT | O_NOATIME));
        return fd;
    }
    close(fd);
    {
        std::lock_guard<std::mutex> hold(refusedLock);
        refused = path ? path : "";
    }
    errno = EACCES;
    return -1;
}

// The open flags of a stdio mode ("r", "rb+", "we"); -1 for a mode that is
// none.
int ModeFlags(const char* mode) {
    if (!mode) return -1;
    int flags;
    switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return -1;
    }
    for (const char* c = mode + 1; *c; ++c) {
        if (*c == '+') flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
        if (*c == 'e') flags |= O_CLOEXEC;
        if (*c == 'x') flags |= O_EXCL;
    }
    return flags;
}

FILE* CheckedFopen(const char* path, const char* mode) {
    const int flags = ModeFlags(mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = CheckedOpen(AT_FDCWD, path, flags, 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

// The mode argument of an open that creates.
mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, int)) : 0;
}

}  // namespace

// Every way the libraries open a file by name comes through the check; the
// C library's own calls inside it go to the system directly.
extern "C" {
int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return CheckedOpen(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return CheckedOpen(AT_FDCWD, path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return CheckedOpen(folder, path, flags, mode);
}
int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return CheckedOpen(folder, path, flags, mode);
}
int __open_2(const char* path, int flags) { return CheckedOpen(AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return CheckedOpen(AT_FDCWD, path, flags, 0); }
FILE* fopen(const char* path, const char* mode) { return CheckedFopen(path, mode); }
FILE* fopen64(const char* path, const char* mode) { return CheckedFopen(path, mode); }
}

// The parent of process pid; 0 when it cannot be read.
pid_t ParentOf(pid_t pid) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%ld/stat", long(pid));
    FILE* file = std::fopen(name, "r");
    if (!file) return 0;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = '\0';
    // The name in parentheses may hold anything; the state and the parent
    // follow its last ')'.
    const char* close = std::strrchr(text, ')');
    long parent = 0;
    return close && std::sscanf(close + 1, " %*c %ld", &parent) == 1 ? pid_t(parent) : 0;
}

bool Confinement::EndWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const char* named = std::getenv(HelperEnvironment::Parent);
    if (!named) return true;
    const pid_t starter = pid_t(std::strtol(named, nullptr, 10));
    // A starter that ended before the call above left this process to
    // another parent, which will not kill it: the starter must still be
    // among its ancestors (its parent, or the parent of a wrapper between).
    pid_t ancestor = getppid();
    for (int level = 0; level < 8 && ancestor > 1; ++level, ancestor = ParentOf(ancestor))
        if (ancestor == starter) return true;
    return false;
}

std::vector<std::string> Confinement::SystemFolders() {
    std::vector<std::string> folders = {"/usr", "/lib", "/lib64", "/etc", "/proc", "/sys/devices/system/cpu",
                                        "/sys/fs/cgroup"};
    for (const char* variable : {"GDAL_DATA", "PROJ_DATA", "PROJ_LIB", "GDAL_DRIVER_PATH"})
        if (const char* value = std::getenv(variable))
            if (value[0] == '/') folders.push_back(value);
    return folders;
}

void Confinement::Prepare() {
    if (prepared.done) return;
    prepared.done = true;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        AddProblem(prepared.problems, std::string("no-new-privileges: ") + std::strerror(errno));
    std::string problem;
    prepared.ruleset = MakeRuleset(problem, prepared.lacking);
    AddProblem(prepared.problems, problem);
    AddProblem(prepared.problems, FilterCalls());
}

bool Confinement::Apply(const std::vector<std::string>& readable, std::string* report) {
    Prepare();
    std::string problems = prepared.problems;
    if (prepared.ruleset >= 0) AddProblem(problems, RestrictFiles(prepared.ruleset, readable));
    prepared.ruleset = -1;
    applied.store(true, std::memory_order_release);
    if (report) *report = problems.empty() ? prepared.lacking : problems;
    return problems.empty();
}

bool Confinement::Applied() { return applied.load(std::memory_order_acquire); }

std::string Confinement::RefusedStream() {
    std::lock_guard<std::mutex> hold(refusedLock);
    return refused;
}
