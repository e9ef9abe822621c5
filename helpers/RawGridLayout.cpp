// Where a grid's samples lie in its file, checked, and their read; see
// RawGridLayout.h.
#include "helpers/RawGridLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "core/ParallelFor.h"
#include "core/SlicedWork.h"

namespace {

const char* const SampleNames[] = {"byte", "int16", "uint16", "int32", "uint32", "float32", "float64"};
const int SampleSizes[] = {1, 2, 2, 4, 4, 4, 8};

// At most this many threads read, as the in-process reader does.
const unsigned ReadThreads = 8;
// Each thread's turn reads about this much.
const uint64_t ChunkBytes = uint64_t(1) << 20;
// Between two looks at the window the read takes about this much: many
// thread's turns, so that no thread idles long at a slice's end.
const uint64_t SliceBytes = uint64_t(128) << 20;

bool Fail(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

bool HostIsBigEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 0;
}

// The sample at bytes, of type T, in the byte order given.
template <typename T>
T Load(const uint8_t* bytes, bool swap) {
    uint8_t word[sizeof(T)];
    std::memcpy(word, bytes, sizeof(T));
    if (swap) std::reverse(word, word + sizeof(T));
    T value;
    std::memcpy(&value, word, sizeof(T));
    return value;
}

// A double made a float as GDAL makes it: any value beyond a float's
// largest becomes an infinity (spelt out, as the cast of a value out of
// range is undefined), the rest rounded to the nearest.
float Narrowed(double value) {
    const double largest = std::numeric_limits<float>::max();
    const float infinity = std::numeric_limits<float>::infinity();
    if (value > largest) return infinity;
    if (value < -largest) return -infinity;
    return static_cast<float>(value);
}

template <typename T>
void ConvertAs(const uint8_t* from, size_t count, bool swap, float* to) {
    for (size_t i = 0; i < count; ++i) to[i] = static_cast<float>(Load<T>(from + i * sizeof(T), swap));
}

// count samples of the layout's type at from, as floats into to.
void Convert(RawGridLayout::Sample sample, const uint8_t* from, size_t count, bool swap, float* to) {
    using Sample = RawGridLayout::Sample;
    switch (sample) {
    case Sample::Byte:
        for (size_t i = 0; i < count; ++i) to[i] = float(from[i]);
        return;
    case Sample::Int16: return ConvertAs<int16_t>(from, count, swap, to);
    case Sample::UInt16: return ConvertAs<uint16_t>(from, count, swap, to);
    case Sample::Int32: return ConvertAs<int32_t>(from, count, swap, to);
    case Sample::UInt32: return ConvertAs<uint32_t>(from, count, swap, to);
    case Sample::Float32: return ConvertAs<float>(from, count, swap, to);
    case Sample::Float64:
        for (size_t i = 0; i < count; ++i) to[i] = Narrowed(Load<double>(from + i * 8, swap));
        return;
    }
}

// Reads length bytes at offset of fd into to; false when the file gives
// fewer.
bool ReadWhole(int fd, uint8_t* to, uint64_t length, uint64_t offset) {
    while (length > 0) {
        const size_t step = size_t(std::min<uint64_t>(length, uint64_t(1) << 30));
        const ssize_t n = pread(fd, to, step, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        offset += uint64_t(n);
        length -= uint64_t(n);
    }
    return true;
}

// A file descriptor closed when it goes.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

int RawGridLayout::SampleBytes(Sample sample) { return SampleSizes[static_cast<int>(sample)]; }

const char* RawGridLayout::SampleName(Sample sample) { return SampleNames[static_cast<int>(sample)]; }

bool RawGridLayout::SampleNamed(const std::string& name, Sample& sample) {
    for (int i = 0; i < SampleKinds; ++i)
        if (name == SampleNames[i]) {
            sample = static_cast<Sample>(i);
            return true;
        }
    return false;
}

bool RawGridLayout::PlainFileName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string RawGridLayout::FileFor(const std::string& named) const {
    if (dataFile.empty()) return named;
    const size_t slash = named.rfind('/');
    return (slash == std::string::npos ? std::string() : named.substr(0, slash + 1)) + dataFile;
}

bool RawGridLayout::SetRows(uint64_t offset, uint64_t lineBytes) {
    blocks.clear();
    blockWidth = blockHeight = 0;
    if (width < 1 || height < 1) return false;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(SampleBytes(sample));
    const uint64_t gaps = uint64_t(height) - 1;
    if (lineBytes < rowBytes || offset > UINT64_MAX - rowBytes ||
        (gaps > 0 && lineBytes > (UINT64_MAX - rowBytes - offset) / gaps))
        return false;
    // Rows that follow one another go about a thread's turn to a block;
    // rows with gaps between them one to a block, each block reaching to
    // the next (so that they still travel as one run) but for the last.
    const bool follow = lineBytes == rowBytes;
    uint64_t rows = 1;
    if (follow) {
        rows = std::max<uint64_t>(1, ChunkBytes / rowBytes);
        rows = std::max<uint64_t>(rows, (uint64_t(height) + MaxBlocks - 1) / MaxBlocks);
        rows = std::min<uint64_t>(rows, uint64_t(height));
    }
    const uint64_t down = (uint64_t(height) + rows - 1) / rows;
    if (down > MaxBlocks) return false;
    blockWidth = width;
    blockHeight = int(rows);
    blocks.reserve(size_t(down));
    for (uint64_t k = 0; k < down; ++k) {
        Block b;
        b.row = int(k);
        b.offset = offset + k * rows * lineBytes;
        const uint64_t held = std::min<uint64_t>(rows, uint64_t(height) - k * rows);
        b.bytes = follow ? held * rowBytes : (k + 1 < down ? lineBytes : rowBytes);
        blocks.push_back(b);
    }
    return true;
}

int64_t RawGridLayout::BlocksAcross() const { return blockWidth > 0 ? (int64_t(width) + blockWidth - 1) / blockWidth : 0; }

int64_t RawGridLayout::BlocksDown() const {
    return blockHeight > 0 ? (int64_t(height) + blockHeight - 1) / blockHeight : 0;
}

bool RawGridLayout::Check(int64_t maxCells, std::string* reason) const {
    if (width < 1 || height < 1 || (maxCells > 0 && int64_t(width) * height > maxCells))
        return Fail(reason, "the layout's grid of " + std::to_string(width) + " x " + std::to_string(height) +
                                " cells is empty or too large");
    if (blockWidth < 1 || blockHeight < 1 || blockWidth > std::max(width, MaxBlockSide) ||
        blockHeight > std::max(height, MaxBlockSide))
        return Fail(reason, "the layout's blocks have a bad size");
    const int64_t across = BlocksAcross(), down = BlocksDown();
    if (across * down > int64_t(MaxBlocks) || blocks.size() != size_t(across * down))
        return Fail(reason, "the layout has " + std::to_string(blocks.size()) + " blocks where the grid has " +
                                std::to_string(across * down));
    const uint64_t size = uint64_t(SampleBytes(sample));
    std::vector<bool> seen(blocks.size(), false);
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    spans.reserve(blocks.size());
    for (const Block& b : blocks) {
        if (b.column < 0 || b.row < 0 || b.column >= across || b.row >= down)
            return Fail(reason, "a block of the layout lies outside the grid");
        const size_t at = size_t(b.row) * size_t(across) + size_t(b.column);
        if (seen[at]) return Fail(reason, "two blocks of the layout cover the same cells");
        seen[at] = true;
        // The rows the block holds of the grid, each a whole block wide in
        // the file but for the last, of which only the cells used are read.
        const uint64_t rows = uint64_t(std::min<int64_t>(blockHeight, height - int64_t(b.row) * blockHeight));
        const uint64_t columns = uint64_t(std::min<int64_t>(blockWidth, width - int64_t(b.column) * blockWidth));
        const uint64_t needed = ((rows - 1) * uint64_t(blockWidth) + columns) * size;
        if (b.bytes < needed) return Fail(reason, "a block of the layout is shorter than its cells");
        if (b.offset > file.size || b.bytes > file.size - b.offset)
            return Fail(reason, "a block of the layout lies past the end of the file");
        spans.emplace_back(b.offset, b.bytes);
    }
    // A file's blocks mostly lie in their own order: sorted, they need no
    // sort (4,096 strips of a GeoTIFF took a tenth of a millisecond).
    if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].first + spans[i - 1].second)
            return Fail(reason, "two blocks of the layout overlap in the file");
    return true;
}

bool RawGridLayout::IdentityOf(int fd, Identity& out) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    out.device = uint64_t(info.st_dev);
    out.inode = uint64_t(info.st_ino);
    out.size = uint64_t(info.st_size);
    out.mtimeSeconds = int64_t(info.st_mtim.tv_sec);
    out.mtimeNanoseconds = int64_t(info.st_mtim.tv_nsec);
    return true;
}

bool RawGridLayout::Read(const std::string& path, AdoptableArray<float>& cells, std::string* reason) const {
    cells.clear();
    if (!Check(0, reason)) return false;
    OpenFile file;
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Identity seen;
    if (file.fd < 0 || !IdentityOf(file.fd, seen)) return Fail(reason, std::string("it cannot be opened (") + std::strerror(errno) + ")");
    if (!(seen == this->file)) return Fail(reason, "it changed after the decoder read it; open it again");
    try {
        cells.assign(size_t(width) * size_t(height), 0.0f);
    } catch (const std::bad_alloc&) {
        return Fail(reason, "there is no memory for its band");
    }
    const uint64_t size = uint64_t(SampleBytes(sample));
    const bool swap = bigEndian != HostIsBigEndian();
    // Rows of native floats a whole grid wide go straight from the file
    // into the cells; anything else through a piece's buffer.
    const bool direct = sample == Sample::Float32 && !swap && blockWidth == width;
    // The read goes in pieces of about ChunkBytes, runs of rows of a block
    // (a block may be the whole grid): each thread's turn is one, and the
    // window is kept answering between slices of them.  Direct pieces
    // that follow one another in the file and in the grid are one read.
    struct Piece {
        size_t block;
        uint64_t firstRow, rows, offset, bytes;
        size_t cell;  // where its first sample goes
    };
    std::vector<Piece> pieces;
    const uint64_t rowBytes = uint64_t(blockWidth) * size;
    const uint64_t rowsPerPiece = std::max<uint64_t>(1, ChunkBytes / rowBytes);
    try {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Block& b = blocks[i];
            const int64_t top = int64_t(b.row) * blockHeight, left = int64_t(b.column) * blockWidth;
            const uint64_t rows = uint64_t(std::min<int64_t>(blockHeight, height - top));
            const uint64_t columns = uint64_t(std::min<int64_t>(blockWidth, width - left));
            for (uint64_t r = 0; r < rows; r += rowsPerPiece) {
                const uint64_t n = std::min(rowsPerPiece, rows - r);
                Piece piece{i, r, n, b.offset + r * rowBytes, ((n - 1) * uint64_t(blockWidth) + columns) * size,
                            size_t(top + int64_t(r)) * size_t(width) + size_t(left)};
                if (direct && !pieces.empty()) {
                    Piece& last = pieces.back();
                    if (last.offset + last.bytes == piece.offset && last.cell + last.bytes / size == piece.cell &&
                        last.bytes + piece.bytes <= ChunkBytes) {
                        last.bytes += piece.bytes;
                        continue;
                    }
                }
                pieces.push_back(piece);
            }
        }
    } catch (const std::bad_alloc&) {
        cells.clear();
        return Fail(reason, "there is no memory for its band");
    }
    float* out = cells.data();
    std::atomic<bool> failed{false};
    // The read is the first half of what the status line counts.
    const bool whole = SlicedWork::Run(pieces.size(), size_t(SliceBytes / ChunkBytes), 1, [&](size_t begin, size_t end) {
        std::vector<uint8_t> buffer;
        for (size_t i = begin; i < end && !failed; ++i) {
            const Piece& p = pieces[i];
            if (direct) {
                if (!ReadWhole(file.fd, reinterpret_cast<uint8_t*>(out + p.cell), p.bytes, p.offset)) failed = true;
                continue;
            }
            try {
                buffer.resize(size_t(p.bytes));
            } catch (const std::bad_alloc&) {
                failed = true;
                return;
            }
            if (!ReadWhole(file.fd, buffer.data(), p.bytes, p.offset)) {
                failed = true;
                return;
            }
            const Block& b = blocks[p.block];
            const uint64_t columns = uint64_t(std::min<int64_t>(blockWidth, width - int64_t(b.column) * blockWidth));
            for (uint64_t r = 0; r < p.rows; ++r)
                Convert(sample, buffer.data() + r * rowBytes, size_t(columns), swap, out + p.cell + size_t(r) * size_t(width));
        }
    }, 0, 50, std::min(ParallelFor::Threads(), ReadThreads));
    if (!whole) {
        cells.clear();
        return Fail(reason, "the load was given up");
    }
    Identity after;
    if (failed) {
        cells.clear();
        return Fail(reason, "its samples could not be read whole (the file is shorter than described)");
    }
    if (!IdentityOf(file.fd, after) || !(after == this->file)) {
        cells.clear();
        return Fail(reason, "it changed while it was read; open it again");
    }
    return true;
}
