// HeapRetention: the C library's heap keeps what is freed for the next
// allocation instead of handing it back to the system at once.  The software
// OpenGL renderer allocates the bins of every frame it draws and frees them
// when the frame is done; glibc then returned that memory at each flush, and
// the next frame page-faulted all of it in again, which more than doubled
// the time the progressive passes of a large terrain take to settle.  The
// one place that knows the C library's allocator.
#ifndef KV_CORE_HEAPRETENTION_H
#define KV_CORE_HEAPRETENTION_H

class HeapRetention {
public:
    // Freed memory up to this much stays in the process.
    static const int RetainedBytes = 256 << 20;
    // Blocks of this size and more are mapped on their own, and go back to
    // the system when freed: a picture's store on the card (the software
    // renderer's memory) among them.  glibc's own threshold is the same but
    // moves: once a large mapped block is freed it rises to that block's
    // size, and the next store of that size then stays in the heap after
    // its texture is deleted.
    static const int MappedBytes = 128 << 10;

    // Called once at start-up, before any drawing (again later, it sets the
    // thresholds back to these).
    static void Apply();

    // Hands every free page of the heap back to the system now: after a
    // reader has freed more than the retention is meant to keep (GDAL's
    // cache of a grid's blocks, a gigabyte for a large grid, freed in
    // small pieces that no trimming of the heap's top returns).
    static void ReleaseFreed();
};

#endif
