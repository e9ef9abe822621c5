// Shared pages allocated ahead of a decoder's writes; see PageFiller.h.
#include "helpers/child/PageFiller.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "helpers/HelperProcess.h"
#include "helpers/SharedPages.h"

namespace {

// Each thread takes chunks of this many bytes in turn, so that the front of
// the mapping, which the decoder writes first, is allocated first.
const size_t ChunkBytes = size_t(2) << 20;
// Threads beside the decoder's own.
const size_t FillingThreads = 2;

}  // namespace

void PageFiller::Start(void* at, size_t bytes) {
    Finish();
    data = static_cast<char*>(at);
    size = bytes;
    for (size_t i = 0; i < FillingThreads; ++i) {
        try {
            threads.emplace_back(&PageFiller::Fill, this, i, FillingThreads);
        } catch (const std::system_error&) {
            break;  // the pages left are allocated as they are written
        }
    }
}

void PageFiller::Finish() {
    for (std::thread& t : threads) t.join();
    threads.clear();
}

void PageFiller::Fill(size_t first, size_t count) {
    for (size_t offset = first * ChunkBytes; offset < size; offset += count * ChunkBytes) {
        const int error = SharedPages::Populate(data + offset, std::min(ChunkBytes, size - offset), true);
        if (error == 0) continue;
        // No memory for a page: the write that touches it crashes, and that
        // crash is the memory limit's.
        if (error == EFAULT) HelperExit::NoteFailedAllocation();
        // Else an older kernel without it, or a reader that refused and gave
        // its memory back: the writes allocate what they touch.
        return;
    }
}
