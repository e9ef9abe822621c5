// Whole writes on a descriptor; see WholeWrite.h.
#include "core/WholeWrite.h"

#include <unistd.h>

#include <cerrno>

// Advances by the count each write reports, so a failure can leave a prefix of text written; empty
// text succeeds without writing.
bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
