// A library loaded at run time with a thread-local slot of its own: glibc
// gives each thread that first touches it a block from malloc (dynamic TLS),
// as it does for the GL driver's libraries.
extern "C" {

__thread int kvTlsProbeSlot;

// The calling thread's slot (its block is made on the first call).
int* KvTlsProbeSlot() { return &kvTlsProbeSlot; }
}
