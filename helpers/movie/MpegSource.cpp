// The checked view of an MPEG-1 movie: recognising the stream, walking a
// system stream's packs, checking the first sequence header and picture,
// finding where the data ends cleanly, and the SDL_RWops over the view.
#include "helpers/movie/MpegSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// How much of a video stream's start is searched for its first picture.
const size_t VideoProbeBytes = size_t(4) << 20;
// How much of a video elementary stream's end is searched for its last
// start code.
const size_t TailProbeBytes = size_t(1) << 20;

const uint8_t SequenceHeader = 0xB3;
const uint8_t SequenceEnd = 0xB7;
const uint8_t ExtensionStart = 0xB5;
const uint8_t PictureStart = 0x00;
const uint8_t PackStart = 0xBA;
const uint8_t SystemHeader = 0xBB;
const uint8_t EndCode = 0xB9;
const uint8_t PaddingStream = 0xBE;

const char* const Played = "movie textures play MPEG-1 video: a system stream (.mpg) or a video stream (.m1v, .mpv)";

bool IsStartCode(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1; }
bool IsSlice(uint8_t code) { return code >= 0x01 && code <= 0xAF; }
bool IsVideoStream(uint8_t id) { return id >= 0xE0 && id <= 0xEF; }

// The index of the next start code at or after from whose code byte lies
// within size; size when there is none.
size_t NextStartCode(const uint8_t* bytes, size_t size, size_t from) {
    for (size_t i = from; i + 3 < size; ++i)
        if (IsStartCode(bytes + i)) return i;
    return size;
}

// MPEG audio: an ID3 tag or an audio frame's sync word.
bool IsMpegAudio(const uint8_t* head, size_t size) {
    if (size >= 3 && std::memcmp(head, "ID3", 3) == 0) return true;
    return size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

// Reads exactly n bytes at offset; false when fewer are there.
bool ReadExactly(const MpegSource::ReadAt& read, int64_t offset, uint8_t* out, size_t n) {
    return read(offset, out, n) == n;
}

// The offset of a PES packet's payload from the packet's start (MPEG-1
// packet header: stuffing, buffer size, time stamps), within its length.
size_t PayloadOffset(const uint8_t* packet, size_t length) {
    size_t p = 6;
    while (p < length && packet[p] == 0xFF && p < 6 + 16) ++p;
    if (p < length && (packet[p] & 0xC0) == 0x40) p += 2;
    if (p >= length) return length;
    if ((packet[p] & 0xF0) == 0x20) p += 5;
    else if ((packet[p] & 0xF0) == 0x30) p += 10;
    else if ((packet[p] & 0xC0) == 0x80 && p + 2 < length) p += 3 + packet[p + 2];  // an MPEG-2 header
    else p += 1;
    return std::min(p, length);
}

}  // namespace

std::string MpegSource::Open(const std::string& name) {
    path = name;
    FILE* probe = std::fopen(name.c_str(), "rb");
    if (!probe) return "cannot be read";
    struct stat info;
    const int64_t size = fstat(fileno(probe), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
    const std::string problem = Check(
        [probe](int64_t offset, uint8_t* out, size_t n) -> size_t {
            if (std::fseek(probe, static_cast<long>(offset), SEEK_SET) != 0) return 0;
            return std::fread(out, 1, n, probe);
        },
        size, name);
    std::fclose(probe);
    source = nullptr;
    return problem;
}

std::string MpegSource::Check(const ReadAt& read, int64_t size, const std::string& name) {
    kind = NONE;
    width = height = 0;
    end = 0;
    tail.clear();
    padded.clear();
    source = read;
    uint8_t head[5] = {0, 0, 0, 0, 0};
    const size_t got = size > 0 ? read(0, head, sizeof head) : 0;
    if (got >= 3 && IsMpegAudio(head, got))
        return name + " is MPEG audio, without pictures: " + Played;
    if (got < 4 || !IsStartCode(head) || (head[3] != SequenceHeader && head[3] != PackStart))
        return name + " is not an MPEG movie";
    if (size > MaxBytes) return name + " is larger than 2 GB, more than the movie decoder reads";
    if (head[3] == SequenceHeader) return CheckVideoStream(read, size, name);
    if (got == 5 && (head[4] & 0xC0) == 0x40) return name + " is an MPEG-2 program stream: " + Played;
    return CheckSystemStream(read, size, name);
}

std::string MpegSource::CheckVideoStart(const std::vector<uint8_t>& video, const std::string& name) {
    const uint8_t* v = video.data();
    const size_t n = video.size();
    const size_t sequence = NextStartCode(v, n, 0);
    if (sequence == n || v[sequence + 3] != SequenceHeader || sequence + 12 > n)
        return name + " is cut short or damaged: it has no complete sequence header";
    const uint8_t* s = v + sequence + 4;
    width = s[0] << 4 | s[1] >> 4;
    height = (s[1] & 0x0F) << 8 | s[2];
    const int aspect = s[3] >> 4, rate = s[3] & 0x0F;
    if (width < 1 || height < 1 || aspect < 1 || aspect > 14 || rate < 1 || rate > 8)
        return name + " is damaged: its sequence header gives frames of " + std::to_string(width) + " x " +
               std::to_string(height) + ", aspect code " + std::to_string(aspect) + ", rate code " +
               std::to_string(rate);
    // The first picture: its start code, its slices, and the start code
    // after them.  An extension before it is MPEG-2's.
    bool picture = false, slices = false;
    for (size_t i = NextStartCode(v, n, sequence + 12); i < n; i = NextStartCode(v, n, i + 3)) {
        const uint8_t code = v[i + 3];
        if (code == ExtensionStart) return name + " is MPEG-2 video: " + Played;
        // The picture is whole when a start code other than a slice's
        // follows its slices: the decoder, run out of data inside a
        // picture, copies its buffer over itself.
        if (picture && slices && !IsSlice(code)) return "";
        if (code == PictureStart) picture = true;
        else if (picture && IsSlice(code)) slices = true;
    }
    return name + " is cut short or damaged: it holds no complete picture";
}

std::string MpegSource::CheckVideoStream(const ReadAt& read, int64_t size, const std::string& name) {
    kind = VIDEO_STREAM;
    std::vector<uint8_t> start(static_cast<size_t>(std::min<int64_t>(size, VideoProbeBytes)));
    start.resize(read(0, start.data(), start.size()));
    const std::string problem = CheckVideoStart(start, name);
    if (!problem.empty()) return problem;
    FindCleanEnd(read, size);
    return "";
}

// A stream cut inside a header (sequence, group, picture) or a picture's
// slices ends before that header or picture, with a sequence end code: the
// decoder, run out of data inside a picture, copies its buffer over
// itself.  One that ends with its end code is shown whole.
void MpegSource::FindCleanEnd(const ReadAt& read, int64_t size) {
    end = size;
    const size_t span = static_cast<size_t>(std::min<int64_t>(size, TailProbeBytes));
    std::vector<uint8_t> last(span);
    const int64_t from = size - static_cast<int64_t>(span);
    if (read(from, last.data(), span) != span) return;
    size_t found = span;
    for (size_t i = span >= 4 ? span - 4 + 1 : 0; i-- > 0;)
        if (IsStartCode(last.data() + i) && !IsSlice(last[i + 3])) {
            found = i;
            break;
        }
    if (found == span) return;
    if (last[found + 3] == SequenceEnd) return;
    end = from + static_cast<int64_t>(found);
    tail.assign("\0\0\1", 3);
    tail.push_back(static_cast<char>(SequenceEnd));
}

std::string MpegSource::CheckSystemStream(const ReadAt& read, int64_t size, const std::string& name) {
    kind = SYSTEM_STREAM;
    std::vector<uint8_t> video;
    int videoId = -1;
    int64_t pos = 0;
    std::vector<uint8_t> packet;
    long packets = 0;
    while (pos + 4 <= size) {
        uint8_t code[6];
        if (!ReadExactly(read, pos, code, 4)) break;
        if (!IsStartCode(code)) break;  // not a pack layer item: the data ends here
        int64_t length;
        if (code[3] == PackStart) {
            if (!ReadExactly(read, pos + 4, code + 4, 1)) break;
            length = (code[4] & 0xC0) == 0x40 ? 14 : 12;
            if (length == 14) {
                uint8_t stuffing;
                if (!ReadExactly(read, pos + 13, &stuffing, 1)) break;
                length += stuffing & 7;
            }
        } else if (code[3] == EndCode) {
            end = pos + 4;
            break;
        } else if (code[3] >= SystemHeader) {
            if (!ReadExactly(read, pos + 4, code + 4, 2)) break;
            length = 6 + (code[4] << 8 | code[5]);
        } else {
            break;
        }
        if (pos + length > size) break;  // cut short: the view ends before it
        if (code[3] == SystemHeader) padded.emplace_back(pos, pos + length);
        if (code[3] > SystemHeader) ++packets;
        if (IsVideoStream(code[3]) && (videoId < 0 || videoId == code[3]) && video.size() < VideoProbeBytes) {
            videoId = code[3];
            packet.resize(static_cast<size_t>(length));
            if (!ReadExactly(read, pos, packet.data(), packet.size())) break;
            const size_t payload = PayloadOffset(packet.data(), packet.size());
            video.insert(video.end(), packet.begin() + static_cast<long>(payload), packet.end());
        }
        pos += length;
        end = pos;
    }
    // Packs and system headers alone are a stream cut before its data.
    if (videoId < 0 && (end < size || !packets)) return name + " is cut short or damaged: it holds no complete picture";
    if (videoId < 0) return name + " holds no video stream: " + Played;
    return CheckVideoStart(video, name);
}

size_t MpegSource::ReadView(int64_t offset, uint8_t* out, size_t n) const {
    if (offset < 0 || n == 0) return 0;
    size_t done = 0;
    if (offset < end) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), end - offset));
        done = source ? source(offset, out, want) : 0;
        for (const auto& range : padded) {
            // Start code byte 3 becomes the padding stream; the header's
            // body (after its length) padding bytes.
            const int64_t id = range.first + 3;
            if (id >= offset && id < offset + static_cast<int64_t>(done)) out[id - offset] = PaddingStream;
            const int64_t lo = std::max(range.first + 6, offset), hi = std::min(range.second, offset + int64_t(done));
            if (lo < hi) std::memset(out + (lo - offset), 0xFF, static_cast<size_t>(hi - lo));
        }
        if (done < want) return done;
    }
    const int64_t inTail = offset + static_cast<int64_t>(done) - end;
    if (inTail >= 0 && inTail < static_cast<int64_t>(tail.size())) {
        const size_t more = std::min(n - done, tail.size() - static_cast<size_t>(inTail));
        std::memcpy(out + done, tail.data() + inTail, more);
        done += more;
    }
    return done;
}

namespace {

// The reader's state: a copy of the view over a file of its own.
struct ViewReader {
    MpegSource view;
    int fd = -1;
    int64_t position = 0;
    int64_t size = 0;
};

ViewReader* ReaderOf(SDL_RWops* context) { return static_cast<ViewReader*>(context->hidden.unknown.data1); }

int SeekView(SDL_RWops* context, int offset, int whence) {
    ViewReader* r = ReaderOf(context);
    const int64_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? r->size : 0;
    const int64_t target = base + offset;
    if (target < 0 || target > MpegSource::MaxBytes) return -1;
    r->position = target;
    return static_cast<int>(target);
}

int ReadViewObjects(SDL_RWops* context, void* out, int objectSize, int count) {
    ViewReader* r = ReaderOf(context);
    if (objectSize <= 0 || count <= 0) return 0;
    const size_t want = static_cast<size_t>(objectSize) * static_cast<size_t>(count);
    const size_t got = r->view.ReadView(r->position, static_cast<uint8_t*>(out), want);
    r->position += static_cast<int64_t>(got);
    return static_cast<int>(got / static_cast<size_t>(objectSize));
}

int WriteNothing(SDL_RWops*, const void*, int, int) { return -1; }

int CloseView(SDL_RWops* context) {
    ViewReader* r = ReaderOf(context);
    if (r->fd >= 0) close(r->fd);
    delete r;
    SDL_FreeRW(context);
    return 0;
}

}  // namespace

SDL_RWops* MpegSource::NewReader() const {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    ViewReader* r = new (std::nothrow) ViewReader();
    SDL_RWops* context = r ? SDL_AllocRW() : nullptr;
    if (!context) {
        delete r;
        close(fd);
        return nullptr;
    }
    r->view = *this;
    r->fd = fd;
    r->size = end + static_cast<int64_t>(tail.size());
    r->view.source = [fd](int64_t offset, uint8_t* out, size_t n) -> size_t {
        const ssize_t got = pread(fd, out, n, static_cast<off_t>(offset));
        return got > 0 ? static_cast<size_t>(got) : 0;
    };
    context->seek = SeekView;
    context->read = ReadViewObjects;
    context->write = WriteNothing;
    context->close = CloseView;
    context->hidden.unknown.data1 = r;
    return context;
}
