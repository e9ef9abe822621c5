// A picture streamed from the decoder process; see PictureStream.h.
#include "helpers/PictureStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/Messages.h"
#include "helpers/DecodeWait.h"
#include "helpers/PictureLimits.h"
#include "helpers/SharedPages.h"

namespace {

using PictureStreamLayout::HeaderBytes;
using PictureStreamLayout::Magic;

// The header page.  The decoder writes the size, then the magic word, then
// how far it is; the viewer writes how far the decoder may go.
struct Header {
    std::atomic<uint32_t> magic;
    uint32_t width;
    uint32_t height;
    std::atomic<int32_t> written;  // rows from the top the decoder has written
    std::atomic<int32_t> wanted;   // rows from the top it would write before it waits again
    std::atomic<int32_t> allowed;  // rows from the top the viewer lets it write
};
static_assert(sizeof(Header) <= HeaderBytes, "the header fits its page");
static_assert(std::atomic<int32_t>::is_always_lock_free, "the counters work across processes");

// Sleeps a little longer each time a wait goes on, from 50 us up to 5 ms:
// quick to see the rows come, and a waiting process costs almost nothing.
class Backoff {
public:
    void Sleep() {
        const timespec pause{0, nanoseconds};
        nanosleep(&pause, nullptr);
        nanoseconds = std::min(nanoseconds * 2, 5000000L);
    }

private:
    long nanoseconds = 50000;
};

const size_t PageBytes = 4096;
size_t PageUp(size_t offset) { return (offset + PageBytes - 1) / PageBytes * PageBytes; }

}  // namespace

// ---- the decoder's side ----

// The thread that allocates the pages of rows ahead of the reader.  Rows
// count from the picture's top, as the header's counters do.  The thread
// takes rows from no lower than the reader's limit, the rows the reader may
// write, and the reader raises its limit only past rows the thread is not
// working on: so the thread never allocates a row the reader may have
// written, and the viewer may have handed back.
class PictureStreamWriter::PagesAhead {
public:
    PagesAhead(uint8_t* picture, const void* header, int width, int height)
        : picture(picture), header(static_cast<const Header*>(header)), rowBytes(size_t(width) * 4), height(height) {
        try {
            thread = std::thread(&PagesAhead::Fill, this);
        } catch (const std::system_error&) {
            // No thread: the reader's writes allocate what they touch.
        }
    }
    ~PagesAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        if (thread.joinable()) thread.join();
    }
    // The reader may write rows [written, next) now: waits while the thread
    // works on any of them.
    void ReaderTo(int written, int next) {
        std::unique_lock<std::mutex> lock(mutex);
        filled.wait(lock, [&] { return claimEnd <= written || claimBegin >= next; });
        readerLimit = std::max(readerLimit, next);
    }

private:
    // Rows a page allocation covers at most: about a megabyte, so that the
    // thread stays well ahead of a reader that writes a row at a time.
    int ChunkRows() const { return std::max(1, int((size_t(1) << 20) / rowBytes)); }

    void Fill() {
        int done = 0;  // rows from the top allocated, or the reader's own
        for (;;) {
            int begin = 0, end = 0;
            Backoff backoff;
            for (;;) {
                const int allowed = std::clamp(header->allowed.load(std::memory_order_acquire), 0, height);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (stop) return;
                    begin = std::max(done, readerLimit);
                    if (begin >= height) return;
                    end = std::min(allowed, begin + ChunkRows());
                    if (begin < end) {
                        claimBegin = begin;
                        claimEnd = end;
                        break;
                    }
                }
                // Not with the lock held: the reader takes it at every row.
                backoff.Sleep();
            }
            // The rows' bytes: the picture is stored bottom row first.
            const int error = SharedPages::Populate(picture + size_t(height - end) * rowBytes,
                                                    size_t(end - begin) * rowBytes, true);
            {
                std::lock_guard<std::mutex> lock(mutex);
                claimBegin = claimEnd = 0;
                done = end;
            }
            filled.notify_all();
            // Without it (an older system), or without memory for a page
            // (which the write that touches it meets under the memory limit).
            if (error != 0) return;
        }
    }

    uint8_t* const picture;
    const Header* const header;
    const size_t rowBytes;
    const int height;
    std::mutex mutex;
    std::condition_variable filled;
    int readerLimit = 0;              // rows the reader may write
    int claimBegin = 0, claimEnd = 0;  // rows the thread works on
    bool stop = false;
    std::thread thread;
};

PictureStreamWriter::PictureStreamWriter(int fd) : fd(fd) {}

PictureStreamWriter::~PictureStreamWriter() = default;

OwnedBytes PictureStreamWriter::Memory(size_t bytes, void* context) {
    PictureStreamWriter& writer = *static_cast<PictureStreamWriter*>(context);
    if (ftruncate(writer.fd, off_t(HeaderBytes + bytes)) != 0) return OwnedBytes();
    void* header = mmap(nullptr, HeaderBytes, PROT_READ | PROT_WRITE, MAP_SHARED, writer.fd, 0);
    if (header == MAP_FAILED) return OwnedBytes();
    void* picture = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, writer.fd, off_t(HeaderBytes));
    if (picture == MAP_FAILED) {
        munmap(header, HeaderBytes);
        return OwnedBytes();
    }
    writer.header = header;
    writer.picture = static_cast<uint8_t*>(picture);
    return OwnedBytes::Adopt(MappedBytes(picture, bytes));
}

void PictureStreamWriter::Rows(int width, int height, int written, int next, void* context) {
    PictureStreamWriter& writer = *static_cast<PictureStreamWriter*>(context);
    if (!writer.header) return;
    Header& header = *static_cast<Header*>(writer.header);
    if (header.magic.load(std::memory_order_relaxed) != Magic) {
        header.width = static_cast<uint32_t>(width);
        header.height = static_cast<uint32_t>(height);
        header.magic.store(Magic, std::memory_order_release);
    }
    header.written.store(written, std::memory_order_release);
    header.wanted.store(next, std::memory_order_release);
    // Waits for the viewer's leave; a viewer gone (this process handed to
    // another parent) will never give it.
    const pid_t viewer = getppid();
    Backoff backoff;
    while (header.allowed.load(std::memory_order_acquire) < next) {
        if (getppid() != viewer) _exit(1);
        backoff.Sleep();
    }
    if (!writer.ahead && writer.picture)
        writer.ahead.reset(new (std::nothrow) PagesAhead(writer.picture, writer.header, width, height));
    if (writer.ahead) writer.ahead->ReaderTo(written, next);
}

// ---- the viewer's side ----

PictureStream::PictureStream() = default;

PictureStream::~PictureStream() {
    if (mapping) munmap(mapping, mapped);
}

int PictureStream::Fail(const std::string& words) {
    failed = true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), words.c_str());
    Messages::Refuse(path, words);
    return -1;
}

bool PictureStream::Wait() {
    if (watched.load(std::memory_order_acquire)) return !abandoned.load(std::memory_order_acquire);
    return Step();
}

bool PictureStream::Step() {
    if (!decoder || givenUp) return false;
    HelperProcess& process = decoder->process;
    if (leaveGiven.exchange(false)) process.RestartClock();
    if (process.Poll()) return false;
    if (!wait) wait.reset(new DecodeWait(path));
    if (!wait->Step(process)) {
        givenUp = true;
        return false;
    }
    return true;
}

void PictureStream::BeginWait() { wait.reset(); }

void PictureStream::Watched(bool on) {
    abandoned.store(false, std::memory_order_release);
    watched.store(on, std::memory_order_release);
}

bool PictureStream::Watch() {
    if (abandoned.load(std::memory_order_acquire)) return false;
    if (Step()) return true;
    abandoned.store(true, std::memory_order_release);
    return false;
}

int PictureStream::Open(const std::string& file) {
    path = file;
    BeginWait();
    request = DecodeRequest();
    request.op = DecodeRequest::Op::Picture;
    request.path = file;
    request.stream = true;
    std::string words;
    decoder = DecoderClient::Instance().Begin(request, words);
    if (!decoder) return Fail(words);
    // The decoder sizes its memory once it has read the picture's size, or
    // ends without a picture (a file its reader refuses).
    Backoff backoff;
    while (decoder->memory.Size() <= 0) {
        if (!Wait()) return Finish();
        backoff.Sleep();
    }
    // The size is final from here on: the mapping cannot lose its pages.
    if (!decoder->memory.SealSize()) return Fail("the decoder's shared memory cannot be sealed");
    const int64_t size = decoder->memory.Size();
    if (size < int64_t(HeaderBytes)) return Fail("the decoder's shared memory does not hold what its reply says");
    mapped = size_t(size);
    mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, decoder->memory.Fd(), 0);
    if (mapping == MAP_FAILED) {
        mapping = nullptr;
        return Fail("the decoder's samples cannot be mapped");
    }
    Header& header = *static_cast<Header*>(mapping);
    while (header.magic.load(std::memory_order_acquire) != Magic) {
        if (!Wait()) return Finish();
        backoff.Sleep();
    }
    const int64_t w = header.width, h = header.height;
    if (!PictureLimits::SizeAccepted(w, h) || uint64_t(size) != HeaderBytes + uint64_t(w) * uint64_t(h) * 4)
        return Fail("the decoder's shared memory does not hold what its reply says");
    width = int(w);
    height = int(h);
    releasedFrom = height;
    mappedFrom = height;
    Allow(lead);
    BeginWait();
    return 0;
}

void PictureStream::Allow(int rows) {
    if (!mapping || failed) return;
    Header& header = *static_cast<Header*>(mapping);
    rows = std::min(height, std::max(rows, header.allowed.load(std::memory_order_relaxed)));
    header.allowed.store(rows, std::memory_order_release);
    // A decoder that waits for leave is not late: its time counts from it
    // (restarted by the watching thread when this is another).
    if (watched.load(std::memory_order_acquire))
        leaveGiven.store(true, std::memory_order_release);
    else
        decoder->process.RestartClock();
}

void PictureStream::SetLead(int rows) {
    lead = std::max(1, rows);
    Allow(height - releasedFrom + lead);
}

uint8_t* PictureStream::RowsFrom(int firstRow) {
    if (!mapping || failed || firstRow < 0 || firstRow > height) return nullptr;
    Header& header = *static_cast<Header*>(mapping);
    const int needed = height - firstRow;
    Backoff backoff;
    while ((written = std::clamp(header.written.load(std::memory_order_acquire), 0, height)) < needed) {
        // What the decoder needs to go on is let, whatever the lead.
        Allow(std::max({needed, height - releasedFrom + lead, header.wanted.load(std::memory_order_acquire)}));
        if (!Wait()) {
            // The rows may have come just before the decoder ended.
            if (std::clamp(header.written.load(std::memory_order_acquire), 0, height) >= needed) continue;
            if (!watched.load(std::memory_order_acquire)) Finish();
            return nullptr;
        }
        backoff.Sleep();
    }
    if (!watched.load(std::memory_order_acquire)) BeginWait();
    // The rows' pages, which the decoder allocated, are mapped here in one
    // go rather than one fault at a time as they are read.
    if (firstRow < mappedFrom) {
        const size_t rowBytes = size_t(width) * 4;
        const size_t from = (HeaderBytes + size_t(firstRow) * rowBytes) / PageBytes * PageBytes;
        const size_t to = HeaderBytes + size_t(mappedFrom) * rowBytes;
        SharedPages::Populate(static_cast<uint8_t*>(mapping) + from, to - from, false);
        mappedFrom = firstRow;
    }
    return static_cast<uint8_t*>(mapping) + HeaderBytes;
}

void PictureStream::Release(int firstRow) {
    if (!mapping || firstRow >= releasedFrom) return;
    firstRow = std::max(0, firstRow);
    const size_t rowBytes = size_t(width) * 4;
    // Whole pages only: the one the row below shares stays.
    const size_t from = PageUp(HeaderBytes + size_t(firstRow) * rowBytes);
    const size_t to = PageUp(releasedFrom == height ? mapped : HeaderBytes + size_t(releasedFrom) * rowBytes);
    if (from < to) fallocate(decoder->memory.Fd(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from));
    releasedFrom = firstRow;
    Allow(height - releasedFrom + lead);
}

int PictureStream::Finish() {
    if (!decoder) return -1;
    // A decoder still at work on rows nobody wants any more may end.
    Allow(height);
    HelperProcess& process = decoder->process;
    if (leaveGiven.exchange(false)) process.RestartClock();
    // Given up: its rows are not wanted, and it is not waited for.
    if (givenUp) process.GiveUp();
    BeginWait();
    process.WaitBetween([this](const HelperProcess& child) {
        if (!wait) wait.reset(new DecodeWait(path));
        return wait->Step(child);
    });
    DecodeReply reply;
    std::string words;
    const bool concluded = DecoderClient::Instance().End(*decoder, request, reply, words);
    process.WaitBetween(nullptr);
    if (process.Ending().kind == HelperEnding::Kind::GivenUp) givenUp = true;
    wait.reset();
    if (mapping) munmap(mapping, mapped);
    mapping = nullptr;
    decoder.reset();
    if (!concluded) return Fail(words);
    // A refusal's words came on the error stream from the reader itself.
    if (!reply.ok) {
        failed = true;
        return -1;
    }
    if (reply.payload != DecodeReply::Payload::Picture || reply.width != width || reply.height != height ||
        written < height)
        return Fail("the decoder's reply does not answer its request");
    return 0;
}

int64_t PictureStream::HeldBytes() const {
    struct stat info;
    if (!decoder || fstat(decoder->memory.Fd(), &info) != 0) return 0;
    return int64_t(info.st_blocks) * 512;
}
