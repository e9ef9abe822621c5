// FuzzFile: the fuzzer's input as a file of the name a reader expects, in a
// directory of this process's own (readers take paths or open streams).
#ifndef KV_FUZZ_FUZZFILE_H
#define KV_FUZZ_FUZZFILE_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// Writes data to <own directory>/name and answers the path.
inline std::string FuzzFile(const uint8_t* data, size_t size, const char* name) {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/kv_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = made ? made : "/tmp";
    }
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

#endif
