// The sanitizer's settings that every run of the unit binary needs, however
// it is started (CTest, test.sh, by hand); ASAN_OPTIONS still overrides
// them.  glibc mallocs a thread's block for a library's thread-local data
// (dynamic TLS), so under AddressSanitizer the block comes from the
// sanitizer's heap.  This runtime records such a block for its leak check,
// and where the block starts 16 bytes into a page it takes the 16 bytes
// before it, the heap's own chunk header, for the header that older glibc
// versions wrote there: the check then scans from a wild address, and its
// tracer dies with SIGSEGV ("LeakSanitizer has encountered a fatal error")
// after every test passed.  Not recording the blocks loses nothing: they
// stay reachable through the thread's TLS vector, which glibc allocates too.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
