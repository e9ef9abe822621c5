// TEMPORARY: stands in for core/HelperProcess until that unit is merged.
#include "textures/MovieSpawnShim.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

extern char** environ;

bool HelperMemory::Create(const char* name, size_t bytes, bool seal) {
    fd = memfd_create(name, MFD_CLOEXEC | (seal ? MFD_ALLOW_SEALING : 0));
    // The size is set before the seals, since a sealed file refuses ftruncate to another size. A
    // later failure leaves fd open until Close.
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
    if (seal && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) return false;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return false;
    base = p;
    size = bytes;
    return true;
}

// The caller takes over the mapping and must unmap it. The descriptor stays open for passing to a
// child, and Close then finds no base to unmap.
void* HelperMemory::Release(size_t& bytes) {
    void* p = base;
    bytes = size;
    base = nullptr;
    size = 0;
    return p;
}

void HelperMemory::Close() {
    if (base) munmap(base, size);
    base = nullptr;
    if (fd >= 0) close(fd);
    fd = -1;
}

HelperProcess::~HelperProcess() {
    if (pid > 0 && !reaped) EndWithin(0);
}

namespace {
std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
}  // namespace

std::string HelperProcess::Start(const Options& o) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "no program folder";
    // readlink writes no terminator, hence the byte kept free above.
    self[n] = 0;
    std::string exe = Folder(self) + "/" + o.program;
    // From /a/bin/viewer the program is sought in /a/bin, then in /a.
    if (access(exe.c_str(), X_OK) != 0) exe = Folder(Folder(self)) + "/" + o.program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose close-on-exec, so they survive into the child; targets must lie
    // below 5, as the next action closes the rest.
    for (const auto& f : o.fds) posix_spawn_file_actions_adddup2(&actions, f.first, f.second);
    posix_spawn_file_actions_addclosefrom_np(&actions, 5);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : o.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int e = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) {
        // With pid 0, Ended and the destructor see no child to wait for.
        pid = 0;
        return strerror(e);
    }
    return "";
}

std::string HelperProcess::Words(int status) {
    if (WIFSIGNALED(status)) {
        // The abbreviation lacks its prefix: SEGV becomes SIGSEGV, and an unknown signal SIG?.
        const char* abbrev = sigabbrev_np(WTERMSIG(status));
        return std::string("SIG") + (abbrev ? abbrev : "?");
    }
    return "exit " + std::to_string(WEXITSTATUS(status));
}

bool HelperProcess::Ended() {
    if (reaped) return true;
    if (pid <= 0) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    // A child can be waited for only once, so its end and words are kept for later calls.
    reaped = true;
    words = Words(status);
    return true;
}

// Polls every 5 ms, so 1000 allows about 200 sleeps and 0 kills a running child at once. The
// blocking waitpid after SIGKILL leaves no zombie.
std::string HelperProcess::EndWithin(int milliseconds) {
    for (int waited = 0; !Ended(); waited += 5) {
        if (waited >= milliseconds) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            reaped = true;
            words = Words(status);
            break;
        }
        usleep(5000);
    }
    return words;
}
