// SharedPages: has the system map, and allocate where there are none yet,
// the pages of part of a shared mapping at once, instead of one fault per
// page as they are first touched.  The viewer maps what a helper filled
// this way, and a helper allocates its shared memory ahead of its writes
// (helpers/child/PageFiller); header-only, so that helpers that link nothing
// of the core can use it.
#ifndef KV_HELPERS_SHAREDPAGES_H
#define KV_HELPERS_SHAREDPAGES_H

#include <sys/mman.h>

#include <cerrno>
#include <cstddef>

namespace SharedPages {

// Populates [data, data + size): for writing, each page faulted alone as a
// write would; for reading, pages that exist several to a fault and with
// the mapping's own rights (a shared mapping's pages come writable, since
// shared memory keeps no account of written pages).  0, or the errno
// (EINVAL: a system without it; EFAULT or ENOMEM: no memory for a page).
inline int Populate(void* data, size_t size, bool forWriting) {
    const int advice = forWriting ? MADV_POPULATE_WRITE : MADV_POPULATE_READ;
    while (madvise(data, size, advice) != 0) {
        if (errno != EINTR && errno != EAGAIN) return errno;
    }
    return 0;
}

}  // namespace SharedPages

#endif
