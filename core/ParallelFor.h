// ParallelFor: runs a loop body over a range of indices on every core.  The
// range is cut into chunks that the calling thread and up to
// hardware_concurrency - 1 helper threads take in turn, so a core that other
// work slows down takes fewer chunks instead of holding up the rest.  The
// body must touch only plain memory (no Tcl, Tk, X or OpenGL) and its chunks
// must not depend on one another; the call returns when every chunk is done.
#ifndef KV_CORE_PARALLELFOR_H
#define KV_CORE_PARALLELFOR_H

#include <cstddef>
#include <functional>

class ParallelFor {
public:
    // Calls body(begin, end) for consecutive chunks covering [0, count), each
    // of at least grain indices (the last may be shorter).  A range of no
    // more than one chunk runs on the calling thread alone; when no helper
    // thread can be started the calling thread does all of it.  threads
    // bounds the threads used (0: Threads()); 1 runs the loop in order on the
    // calling thread, as a serial reference for tests.
    static void Run(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body,
                    unsigned threads = 0);

    // How many threads Run uses at most: hardware_concurrency, at least 1.
    static unsigned Threads();
};

#endif
