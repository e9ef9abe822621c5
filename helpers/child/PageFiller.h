// PageFiller: in a helper, has the kernel allocate the pages of a fresh
// shared mapping (the memfd a decoder fills) on threads of their own, from
// the front, while the helper's main thread decodes into it.  Allocating
// shared memory costs about as much as decoding a picture does; done ahead
// of the decoder's writes instead of before them, it costs the decoder
// almost nothing.  Only helper executables compile it in.
#ifndef KV_HELPERS_PAGEFILLER_H
#define KV_HELPERS_PAGEFILLER_H

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class PageFiller {
public:
    PageFiller() = default;
    // Waits for the threads.
    ~PageFiller() { Finish(); }
    PageFiller(const PageFiller&) = delete;
    PageFiller& operator=(const PageFiller&) = delete;

    // Starts allocating the pages of the mapping [data, data + size).  A
    // thread that cannot be had, or that finds the mapping gone (a reader
    // that refused gave it back), leaves the pages to the writes that touch
    // them; a page the system has no memory for counts as a failed
    // allocation (HelperExit::NoteFailedAllocation).
    void Start(void* data, size_t size);
    // Waits until every page is allocated (or the threads gave up).
    void Finish();

private:
    // One thread's part: every threads-th chunk from chunk first on.
    void Fill(size_t first, size_t threads);

    char* data = nullptr;
    size_t size = 0;
    std::vector<std::thread> threads;
};

#endif
