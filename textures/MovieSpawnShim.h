// TEMPORARY: stands in for core/HelperProcess until that unit is merged.
#ifndef KV_TEXTURES_MOVIESPAWNSHIM_H
#define KV_TEXTURES_MOVIESPAWNSHIM_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Declares two resource holders: one keeps a descriptor, a memory base and its size, and calls
// Close() when destroyed; the other is started from an Options value and keeps the process id with
// the state of its end.
class HelperMemory {
public:
    ~HelperMemory() { Close(); }
    bool Create(const char* name, size_t bytes, bool seal);
    void* Release(size_t& bytes);
    int GetFd() const { return fd; }
    void Close();

private:
    // 0 is a valid descriptor, so -1 stands for none.
    int fd = -1;
    void* base = nullptr;
    size_t size = 0;
};

class HelperProcess {
public:
    struct Options {
        std::string program;
        std::vector<std::string> arguments;
        std::vector<std::pair<int, int>> fds;
        uint64_t addressBytes = 0;
    };
    ~HelperProcess();
    std::string Start(const Options& options);
    pid_t GetPid() const { return pid; }
    bool Ended();
    std::string EndWithin(int milliseconds);

private:
    std::string Words(int status);
    pid_t pid = 0;
    bool reaped = false;
    std::string words;
};

#endif
