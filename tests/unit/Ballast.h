// Ballast: memory a test process holds while the object lives, so that a
// child it starts can be told apart from it by peak memory.
#ifndef KV_TESTS_BALLAST_H
#define KV_TESTS_BALLAST_H

#include <cstring>
#include <vector>

// This process grows by mib MiB of touched pages while the object lives.
struct Ballast {
    explicit Ballast(size_t mib) : bytes(mib << 20) { std::memset(bytes.data(), 1, bytes.size()); }
    std::vector<char> bytes;
};

#endif
