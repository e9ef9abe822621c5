// The leak check survives a thread whose dynamic TLS block starts 16 bytes
// into a page (see SanitizerDefaults_env.cpp): such a block is made on a
// fresh thread, by laying small blocks until the next one starts there, and
// the check runs while the thread lives.
#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kMisread = 16;  // where the runtime reads a header before the block

// On a new thread: small blocks until the next one of the TLS block's size
// starts kMisread into a page, then the probe's block; runs the leak check
// when the block landed there.  True when it did.
bool CheckWithBlockAtMisreadOffset(int* (*slot)()) {
    bool landed = false;
    std::thread([&] {
        std::vector<void*> laid;
        for (int i = 0; i < 100000; ++i) {
            void* p = std::malloc(sizeof(int));
            laid.push_back(p);
            if (reinterpret_cast<uintptr_t>(p) % kPage == kPage - kMisread) break;
        }
        landed = reinterpret_cast<uintptr_t>(slot()) % kPage == kMisread;
        if (landed) __lsan_do_recoverable_leak_check();
        for (void* p : laid) std::free(p);
    }).join();
    return landed;
}

TEST(LeakCheck, SurvivesADynamicTlsBlockAtTheStartOfAPage) {
    void* library = dlopen(KV_TLS_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto slot = reinterpret_cast<int* (*)()>(dlsym(library, "KvTlsProbeSlot"));
    ASSERT_NE(slot, nullptr);
    bool landed = false;
    for (int attempt = 0; attempt < 20 && !landed; ++attempt) landed = CheckWithBlockAtMisreadOffset(slot);
    // Unless a block landed there, the check above proved nothing.
    EXPECT_TRUE(landed) << "no TLS block started " << kMisread << " bytes into a page";
    dlclose(library);
}

}  // namespace
#endif
