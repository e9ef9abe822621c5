// kv_helper_probe: a child for the HelperProcess tests that misbehaves on
// request.  It reads its standard input to the end first, as every helper
// must, so the limits are in force before it does anything; then it does
// what its first argument says.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <netinet/in.h>

#include "helpers/HelperProcess.h"
#include "helpers/child/Confinement.h"
#include "helpers/child/PageFiller.h"

namespace {

std::string ReadInput() {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(0, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(n));
    return text;
}

long Number(int argc, char** argv, int i) { return i < argc ? std::strtol(argv[i], nullptr, 10) : 0; }

// "ok" or the error's name, for one thing a confined child tried.
std::string Outcome(bool done) { return done ? "ok" : errno == EACCES ? "EACCES" : "errno " + std::to_string(errno); }

// What a child confined to folder (applied unless asked "unconfined") may
// still do, one "name=outcome" line each: read a file inside (and get it
// blocking, as opened), read one
// outside, create a file inside, open a FIFO inside, open a TCP socket,
// connect a local one, start a program; and whether no-new-privileges is set.
int TryConfined(const std::string& folder, const std::string& outside, bool apply) {
    std::string report;
    if (apply && !Confinement::Apply({folder}, &report)) {
        std::printf("apply=%s\n", report.c_str());
        return 2;
    }
    auto openable = [](const std::string& path, int flags) {
        const int fd = open(path.c_str(), flags, 0644);
        if (fd >= 0) close(fd);
        return fd >= 0;
    };
    std::printf("inside=%s\n", Outcome(openable(folder + "/inside.txt", O_RDONLY)).c_str());
    // The check opens without blocking; the file it hands back blocks as
    // asked.
    const int plain = open((folder + "/inside.txt").c_str(), O_RDONLY);
    std::printf("blocking=%s\n", plain >= 0 && !(fcntl(plain, F_GETFL) & O_NONBLOCK) ? "ok" : "no");
    if (plain >= 0) close(plain);
    FILE* file = std::fopen(outside.c_str(), "r");
    std::printf("outside=%s\n", Outcome(file != nullptr).c_str());
    if (file) std::fclose(file);
    std::printf("create=%s\n", Outcome(openable(folder + "/made.txt", O_WRONLY | O_CREAT)).c_str());
    std::printf("fifo=%s\n", Outcome(openable(folder + "/stream.fifo", O_RDONLY)).c_str());
    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    std::printf("tcp=%s\n", Outcome(tcp >= 0).c_str());
    if (tcp >= 0) close(tcp);
    const int local = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/listening.sock", folder.c_str());
    const bool connected = local >= 0 && connect(local, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    std::printf("connect=%s\n", Outcome(connected).c_str());
    if (local >= 0) close(local);
    char* program[] = {const_cast<char*>("/bin/true"), nullptr};
    std::fflush(stdout);
    execv(program[0], program);
    std::printf("exec=%s\n", Outcome(false).c_str());
    std::printf("nnp=%d\n", prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Bound to its starter as the real helpers are; "orphan" when the
    // starter is not among its ancestors.
    if (argc > 1 && std::strcmp(argv[1], "bound") == 0) {
        if (!Confinement::EndWithParent()) {
            std::printf("orphan\n");
            return 3;
        }
        std::printf("bound %ld\n", long(getpid()));
        std::fflush(stdout);
        sleep(60);
        return 0;
    }
    HelperExit::ExitOnFailedAllocation();
    const std::string mode = argc > 1 ? argv[1] : "";
    // "prepared": what needs no file is done before the input, as a decoder
    // waiting for its request does it.
    if (mode == "prepared") Confinement::Prepare();
    const std::string request = ReadInput();
    if (mode == "echo") {
        std::fwrite(request.data(), 1, request.size(), stdout);
        std::fprintf(stderr, "echoed %zu bytes\n", request.size());
        return 0;
    }
    if (mode == "exit") return int(Number(argc, argv, 2));
    if ((mode == "confined" || mode == "prepared" || mode == "unconfined") && argc > 3)
        return TryConfined(argv[2], argv[3], mode != "unconfined");
    if (mode == "segv") raise(SIGSEGV);
    if (mode == "abort") abort();
    if (mode == "rss-abort") {  // the sanitizer's words on its RSS limit, then a library's abort
        const char words[] = "==1==soft rss limit exhausted (256Mb vs 300Mb)\n";
        if (write(2, words, sizeof words - 1) < 0) return 1;
        abort();
    }
    if (mode == "new") {  // operator new until it fails
        std::vector<char*> blocks;
        for (;;) {
            char* block = new char[64 << 20];
            std::memset(block, 1, 64 << 20);
            blocks.push_back(block);
        }
    }
    if (mode == "malloc") {  // malloc, touching what it got, crashing on its null
        for (;;) {
            char* block = static_cast<char*>(std::malloc(4 << 20));
            for (size_t i = 0; i < (4u << 20); i += 4096) block[i] = 1;
        }
    }
    if (mode == "sleep") sleep(unsigned(Number(argc, argv, 2)));
    if (mode == "spin")
        for (volatile unsigned long i = 0;; ++i) {
        }
    if (mode == "flood") {
        std::string line(1000, 'x');
        for (;;) std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (mode == "limit") {  // the address-space limit it runs under, in MB
        rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        std::printf("%llu", (unsigned long long)(limit.rlim_cur >> 20));
        return 0;
    }
    if (mode == "core") {  // the core-file limit it runs under, soft then hard (inf for none)
        rlimit limit;
        getrlimit(RLIMIT_CORE, &limit);
        auto word = [](rlim_t v) { return v == RLIM_INFINITY ? std::string("inf") : std::to_string(v); };
        std::printf("%s %s", word(limit.rlim_cur).c_str(), word(limit.rlim_max).c_str());
        return 0;
    }
    if (mode == "fds") {  // its open descriptors, one per line
        DIR* dir = opendir("/proc/self/fd");
        const int own = dirfd(dir);
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) std::printf("%s\n", entry->d_name);
        closedir(dir);
        return 0;
    }
    if (mode == "fill") {  // sizes the memfd at descriptor 3 and fills it with i % 251
        SharedMemory memory;
        memory.Adopt(3);
        const size_t size = size_t(Number(argc, argv, 2));
        if (!memory.Resize(size)) return 2;
        MappedBytes bytes = memory.Map(size);
        if (bytes.Empty()) return 3;
        unsigned char* p = static_cast<unsigned char*>(bytes.Data());
        for (size_t i = 0; i < size; ++i) p[i] = static_cast<unsigned char>(i % 251);
        std::printf("filled %zu", size);
        return 0;
    }
    if (mode == "fill-ahead") {  // has PageFiller allocate the memfd's pages while the mapping goes away
        SharedMemory memory;
        memory.Adopt(3);
        const size_t size = size_t(Number(argc, argv, 2));
        const std::string how = argc > 3 ? argv[3] : "";
        if (!memory.Resize(size)) return 2;
        MappedBytes bytes = memory.Map(size);
        if (bytes.Empty()) return 3;
        PageFiller filler;
        filler.Start(bytes.Data(), size);
        if (how == "unmap") bytes.Reset();        // a reader that refused gave its memory back
        if (how == "shrink") memory.Resize(0);    // the pages ahead are no longer the file's
        filler.Finish();
        std::printf("filled ahead, %s", how.c_str());
        return HelperExit::AllocationFailed() ? HelperExit::OutOfMemory : 0;
    }
    if (mode == "grow") {  // grows the memfd at descriptor 3 to the size given
        SharedMemory memory;
        memory.Adopt(3);
        return memory.Resize(size_t(Number(argc, argv, 2))) ? 0 : 4;
    }
    return 99;
}
