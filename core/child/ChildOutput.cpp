// A helper's reply on its standard output; see ChildOutput.h.
#include "core/child/ChildOutput.h"

#include <unistd.h>

#include <cerrno>

bool ChildOutput::WriteAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}
