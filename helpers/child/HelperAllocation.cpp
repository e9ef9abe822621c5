// A child's failed allocations become the OutOfMemory exit code; see
// HelperExit::ExitOnFailedAllocation in HelperProcess.h.  Only helper
// executables compile this file in, and with it the malloc family below.
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "helpers/HelperProcess.h"

namespace {

// Set once any allocation has failed; read by the crash handler.
volatile sig_atomic_t allocationFailed = 0;

void NewHandlerExit() { _exit(HelperExit::OutOfMemory); }

// A crash after a failed allocation is the memory limit's doing; any other
// crash goes on to its default action, so the viewer sees the signal.
void CrashHandler(int signal) {
    if (allocationFailed) _exit(HelperExit::OutOfMemory);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer has an allocator of its own (and its own RSS limit); the
// ordinary build notes a failure on the way out of glibc's.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* old, size_t size);

void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    if (!p && size) allocationFailed = 1;
    return p;
}

void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    if (!p && count && size) allocationFailed = 1;
    return p;
}

void* realloc(void* old, size_t size) {
    void* p = __libc_realloc(old, size);
    if (!p && size) allocationFailed = 1;
    return p;
}
}
#endif

bool HelperExit::AllocationFailed() { return allocationFailed != 0; }

void HelperExit::NoteFailedAllocation() { allocationFailed = 1; }

void HelperExit::ExitOnFailedAllocation() {
    std::set_new_handler(NewHandlerExit);
    // Its own stack, so that a stack overflow reaches the handler too.
    static char alternate[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_handler = CrashHandler;
    action.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) sigaction(s, &action, nullptr);
}
