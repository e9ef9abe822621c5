// Heap retention through glibc's mallopt; see HeapRetention.h.
#include "core/HeapRetention.h"

#include <malloc.h>

void HeapRetention::Apply() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, RetainedBytes);
    mallopt(M_MMAP_THRESHOLD, MappedBytes);
#endif
}

void HeapRetention::ReleaseFreed() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
