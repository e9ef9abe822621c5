/*
 * Stores terrain heights row by row in one array, fills them from text and answers height queries
 * between nodes. A height above 0 is terrain; 0, a negative value or a number that was not finite
 * counts as a hole. The counts must be set before allocation, and allocation must precede
 * ReadNodeData, which tries a parallel read for full grids and otherwise takes the numbers one by
 * one. Fuse punches holes by negating heights and Restore turns them back; both record each change
 * of sign in signTurned.
 */
#include "geodata/GutmGrid.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

#include "core/Messages.h"
#include "core/PackedNormal.h"
#include "core/ParallelFor.h"
#include "geodata/CellTriangles.h"
#include "geodata/TextNumberBlock.h"
#include "geodata/TextNumberReader.h"

int GutmGrid::AllocateArrays() { return AllocateAround(true); }

// Takes ownership at once, so a refused array is released on return while the current heights stay
// as they were. The counts are tested separately because two negative ones give a positive
// product: -2 x -3 would match an array of 6.
int GutmGrid::AdoptHeights(AdoptableArray<float>&& adopted) {
    AdoptableArray<float> taken(std::move(adopted));
    if (taken.size() != size_t(int64_t(cols) * int64_t(rows)) || cols <= 0 || rows <= 0) {
        Messages::RefusePrinted("Can't allocate heights array! Buy more ram!\n");
        std::fflush(stderr);
        return 1;
    }
    heights.swap(taken);
    return AllocateAround(false);
}

int GutmGrid::AllocateAround(bool allocateHeights) {
    // Multiplied in 64 bits, since 50000 x 50000 is already past the range of a 32-bit int and
    // could otherwise slip under MaxNodes.
    const int64_t nodes = int64_t(cols) * int64_t(rows);
    const bool sane = cols > 0 && rows > 0 && nodes <= MaxNodes;
    // Counts no grid may have are refused with the message of the first
    // array a grid ever allocated, the one users and scripts know.
    if (!sane) {
        Messages::RefusePrinted("Can't allocate Normals array! Buy more ram!\n");
        std::fflush(stderr);
        return 1;
    }
    try {
        if (allocateHeights) heights.assign(size_t(nodes), 0.0f);
        // Each row starts out covering all columns, 0 up to but not including cols; a PARTIAL
        // block narrows this as it is read.
        rowFirst.assign(size_t(rows), 0);
        rowEnd.assign(size_t(rows), cols);
    } catch (const std::bad_alloc&) {
        // Drops the heights, adopted ones included, so that no heights remain beside row ranges
        // that failed to allocate.
        heights.clear();
        Messages::RefusePrinted("Can't allocate heights array! Buy more ram!\n");
        std::fflush(stderr);
        return 1;
    }
    // The sign marks belong to the previous heights. Left empty, they are allocated again by the
    // first Fuse or Restore that needs them.
    signTurned.clear();
    data.clear();
    if (useAlternateData) {
        try {
            data.assign(size_t(nodes), 0.0f);
        } catch (const std::bad_alloc&) {
            Messages::RefusePrinted("Can't allocate data array! Buy more ram!\n");
            std::fflush(stderr);
            return 1;
        }
    }
    return 0;
}

// A non-finite value becomes 0, hence a hole, and stays out of the height range. The caller must
// have reset minHeight and maxHeight before the first value.
void GutmGrid::StoreHeight(int r, int c, float value, HeightTally& tally) {
    if (!std::isfinite(value)) {
        Height(r, c) = 0.0f;
        ++tally.nonFinite;
        return;
    }
    Height(r, c) = value;
    ++tally.finite;
    if (value > maxHeight) maxHeight = value;
    if (value < minHeight) minHeight = value;
}

// Without a finite height the range still holds its inverted starting values, so it is set to 0. A
// PARTIAL grid whose rows are all empty passes here, with both tallies 0; one with only non-finite
// heights is refused.
int GutmGrid::FinishHeights(const HeightTally& tally, const std::string& source) {
    if (tally.finite == 0) maxHeight = minHeight = 0.0f;
    if (tally.nonFinite == 0) return 0;
    if (tally.finite == 0) {
        Messages::RefusePrinted("The heights of %s are all non-finite numbers (nan or inf); the grid is refused\n",
                        source.c_str());
        std::fflush(stderr);
        return 1;
    }
    Messages::WarnPrinted("%lld heights of %s are non-finite numbers (nan or inf) and are taken as holes\n",
                  (long long)tally.nonFinite, source.c_str());
    std::fflush(stderr);
    return 0;
}

// Refuses a header whose counts the rest of the file cannot satisfy, before large arrays are
// allocated. Answers 0 also when the size cannot be known, as with a pipe; the read itself then
// finds a short block.
int GutmGrid::CheckBlockFits(FILE* in, const std::string& fileName) const {
    struct stat info;
    const long at = in ? std::ftell(in) : -1;
    if (!in || at < 0 || fstat(fileno(in), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    const int64_t left = int64_t(info.st_size) - at;
    // A FULLGRID block holds every node; a PARTIAL one at least the two
    // bounds of each row.
    const int64_t numbers = shape == FullGrid ? int64_t(cols) * rows : int64_t(rows) * 2;
    // Small grids cost little to allocate, and reading them names exactly
    // where the block ends; counts past MaxNodes are refused by allocation.
    const int64_t nodes = int64_t(cols) * rows;
    if (nodes < SmallGridNodes || nodes > MaxNodes) return 0;
    // Each number takes at least one digit and a separator, except that the last needs no
    // separator: n numbers need 2n - 1 bytes. A FULLGRID of 1000 x 1000 nodes thus needs 1999999
    // bytes, a PARTIAL one of 1000 rows 3999.
    if (numbers <= 0 || left >= 2 * numbers - 1) return 0;
    Messages::RefusePrinted("%s: a grid of %d x %d nodes needs at least %lld numbers, but only %lld bytes follow its header\n",
                    fileName.c_str(), cols, rows, (long long)numbers, (long long)(left > 0 ? left : 0));
    std::fflush(stderr);
    return 1;
}

// Answers false without moving the stream, so the caller can still read the same text through it.
// The text has no terminating zero; size is its only bound.
bool GutmGrid::ReadFileText(FILE* in, size_t minimum, std::unique_ptr<char[]>& text, size_t& size, long& at) {
    struct stat info;
    at = in ? std::ftell(in) : -1;
    if (!in || at < 0 || fstat(fileno(in), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size < at || size_t(info.st_size - at) < minimum) return false;
    size = size_t(info.st_size - at);
    // Not cleared first: the threads' reads are the first to touch it.
    text.reset(new (std::nothrow) char[size]);
    if (!text) return false;
    // The stream's own position and buffer stay as they are: pread reads
    // the file beneath it, a slice a thread.
    const int fd = fileno(in);
    std::atomic<bool> whole{true};
    const size_t slice = size_t(4) << 20;
    // The slice count is rounded up: 10 MiB give three slices, the last of 2 MiB. The inner loop
    // is needed because pread may return fewer bytes than asked.
    ParallelFor::Run((size + slice - 1) / slice, 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end && whole; ++i) {
            size_t done = i * slice;
            const size_t stop = std::min(size, done + slice);
            while (done < stop) {
                const ssize_t got = pread(fd, text.get() + done, stop - done, off_t(at) + off_t(done));
                if (got <= 0) {
                    whole = false;
                    break;
                }
                done += size_t(got);
            }
        }
    });
    return whole;
}

// Does for heights already in place what StoreHeight does one at a time. Each piece keeps its own
// tally and extremes, so the threads share no counters.
void GutmGrid::StoreHeights(HeightTally& tally) {
    struct Part {
        HeightTally tally;
        float low = 1e8f, high = -1e8f;
    };
    const size_t nodes = heights.size();
    // Pieces hold at least 65536 nodes where there are that many, and the last takes the
    // remainder: 1000000 nodes on 4 threads give 15 pieces of 66666, the last with 10 more.
    const size_t pieces = std::max<size_t>(1, std::min<size_t>(ParallelFor::Threads() * 4, nodes / 65536));
    std::vector<Part> parts(pieces);
    ParallelFor::Run(pieces, 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            Part& part = parts[i];
            for (size_t n = nodes / pieces * i, stop = i + 1 == pieces ? nodes : nodes / pieces * (i + 1); n < stop;
                 ++n) {
                const float value = heights[n];
                if (!std::isfinite(value)) {
                    heights[n] = 0.0f;
                    ++part.tally.nonFinite;
                    continue;
                }
                ++part.tally.finite;
                if (value > part.high) part.high = value;
                if (value < part.low) part.low = value;
            }
        }
    });
    // In row order, so that of equal extremes (0 and -0) the first read is
    // kept, as StoreHeight keeps it.
    for (const Part& part : parts) {
        tally.finite += part.tally.finite;
        tally.nonFinite += part.tally.nonFinite;
        if (part.tally.finite == 0) continue;
        if (part.high > maxHeight) maxHeight = part.high;
        if (part.low < minHeight) minHeight = part.low;
    }
}

// On false the stream has not moved, and ReadNodeData reads the block again from its start,
// overwriting whatever was stored.
bool GutmGrid::ReadFullGridInParallel(FILE* in, HeightTally& tally) {
    std::unique_ptr<char[]> text;
    size_t size = 0;
    long at = 0;
    if (!ReadFileText(in, ParallelBlockBytes, text, size, at)) return false;
    size_t used = 0;
    if (!TextNumberBlock::Read(text.get(), size, heights.size(), heights.data(), used)) return false;
    StoreHeights(tally);
    // The stream must end up just behind the last number used, as what follows the block is still
    // to be read from it.
    std::fseek(in, at + long(used), SEEK_SET);
    return true;
}

int GutmGrid::ReadNodeData(FILE* in, const std::string& fileName) {
    if (!HasHeights()) return 1;
    maxHeight = -1e8f;
    minHeight = 1e8f;
    if (shape == FullGrid) {
        HeightTally tally;
        if (ReadFullGridInParallel(in, tally)) return FinishHeights(tally, fileName);
    }
    TextNumberReader reader(in);
    int64_t readCount = 0;
    // A block that ends early (end of file or text that is no number) leaves
    // a grid we cannot vouch for: the load is refused rather than padded.
    auto shortBlock = [&]() {
        Messages::RefusePrinted("The node data of %s end after %lld values, before the grid of %d x %d nodes is full\n",
                        fileName.c_str(), (long long)readCount, cols, rows);
        std::fflush(stderr);
        return 1;
    };
    auto take = [&](float& v) {
        if (!reader.NextFloat(v)) return false;
        ++readCount;
        return true;
    };
    HeightTally tally;
    float value = 0.0f;
    if (shape == FullGrid) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (!take(value)) return shortBlock();
                StoreHeight(r, c, value, tally);
            }
        return FinishHeights(tally, fileName);
    }
    // With alternate data each height is followed at once by its datum, so both must be taken in
    // turn or the numbers fall out of step.
    const bool alt = useAlternateData && !data.empty();
    for (int r = 0; r < rows; ++r) {
        int first = 0, end = 0;
        if (!reader.NextInt(first)) return shortBlock();
        ++readCount;
        if (!reader.NextInt(end)) return shortBlock();
        ++readCount;
        // The end is exclusive: "2 5" announces columns 2, 3 and 4, and equal bounds an empty row.
        // Nodes outside the range keep the 0 from allocation and so are holes.
        if (first < 0 || end > cols || first > end) {
            Messages::RefusePrinted("Bad column range %d %d in row %d of %s (the grid has %d columns)\n",
                            first, end, r, fileName.c_str(), cols);
            std::fflush(stderr);
            return 1;
        }
        rowFirst[r] = first;
        rowEnd[r] = end;
        for (int c = first; c < end; ++c) {
            if (!take(value)) return shortBlock();
            StoreHeight(r, c, value, tally);
            if (alt) {
                float datum = 0.0f;
                if (!take(datum)) return shortBlock();
                data[size_t(r) * cols + c] = datum;
            }
        }
    }
    return FinishHeights(tally, fileName);
}

// P is the origin of this grid and Q that of the other, which must have strictly smaller cells.
// Only the other's terrain nodes punch; its holes leave this grid showing.
void GutmGrid::Fuse(const GutmGrid& other, const double P[3], const double Q[3]) {
    if (!(cellSize > other.cellSize) || !HasHeights() || !other.HasHeights() || cellSize <= 0.0f) return;
    if (!ReadySignBits()) return;
    const double qx = std::trunc(Q[0]);
    const double qy = std::trunc(Q[1]);
    for (int r = 0; r < other.rows; ++r) {
        const float* row = other.Row(r);
        const double ny = std::trunc(double(r) * other.cellSize);
        // Adding 0.5 before truncation picks the nearest node. With cells of 30 here and 10 there,
        // P at 0 and Q at 100, the finer node 4 lies at 140: 4.67 + 0.5 gives index 5.
        const double fy = (ny + qy - P[1]) / cellSize + 0.5;
        if (!(fy > -1.0 && fy < double(rows))) continue;  // the whole row misses this grid
        const int iy = int(fy);
        for (int c = 0; c < other.cols; ++c) {
            if (!(row[c] > 0.0f)) continue;
            const double fx = (std::trunc(double(c) * other.cellSize) + qx - P[0]) / cellSize + 0.5;
            if (!(fx > -1.0 && fx < double(cols))) continue;
            const int ix = int(fx);
            if (ix < 0 || ix >= cols || iy < 0 || iy >= rows) continue;
            float& h = Height(iy, ix);
            // Several finer nodes can land on one coarse node; testing for a positive height keeps
            // the second from undoing the first. Negation preserves the magnitude for Restore.
            if (h > 0.0f) {
                h = -h;
                TurnSign(size_t(iy) * cols + ix);
            }
        }
    }
}

bool GutmGrid::ReadySignBits() {
    if (!signTurned.empty()) return true;
    try {
        signTurned.assign((heights.size() + 63) / 64, 0);
    } catch (const std::bad_alloc&) {
        // A bit a node: 32 MiB for the largest grid.  Without it no height
        // may turn, or its shading would turn with it.
        Messages::RefusePrinted("Can't allocate the marks of fused heights! Buy more ram!\n");
        return false;
    }
    return true;
}

// Toggles rather than sets, so a bit tells whether the sign now differs from the one first stored:
// fusing and then restoring clears it again. Node 130 is bit 2 of word 2.
void GutmGrid::TurnSign(size_t i) { signTurned[i >> 6] ^= uint64_t(1) << (i & 63); }

// Turns each negative height positive, whether Fuse negated it or it was stored that way. Zeros
// stay holes. Answers how many heights changed.
int64_t GutmGrid::Restore() {
    int64_t changed = 0;
    if (!ReadySignBits()) return changed;
    for (size_t i = 0; i < heights.size(); ++i) {
        float& h = heights[i];
        if (h < 0.0f) {
            h = -h;
            TurnSign(i);
            ++changed;
        }
    }
    return changed;
}

float GutmGrid::HeightAt(double x, double y, const double P[3], double s) const {
    if (!HasHeights() || !(cellSize > 0.0f)) return NoHeight;
    // A hole has no terrain: the heights stored there (0, or a height
    // negated by a fuse) are no surface to read between.
    if (TouchesHole(x, y, P)) return NoHeight;
    if (s == 0.0) s = 1.0;
    double h = 0.0;
    auto heightOf = [this](int r, int c) { return double(Height(r, c)); };
    if (!CellTriangles::HeightAt((x - P[0]) / cellSize, (y - P[1]) / cellSize, cols, rows, heightOf, h))
        return NoHeight;
    // The origin's z is added before scaling: height 100, P[2] 20 and scale 2 give 240.
    return float((h + P[2]) * s);
}

// Answers false outside the grid, so HeightAt leaves such points to CellTriangles.
bool GutmGrid::TouchesHole(double x, double y, const double P[3]) const {
    if (!HasHeights() || !(cellSize > 0.0f)) return false;
    const double fx = (x - P[0]) / cellSize;
    const double fy = (y - P[1]) / cellSize;
    if (!(fx >= 0.0 && fx < double(cols) && fy >= 0.0 && fy < double(rows))) return false;
    const int ix = int(fx), iy = int(fy);
    // A node whose weight vanishes (the point lies on the cell's edge or
    // node) does not count.
    const double tx = fx - ix, ty = fy - iy;
    const double tiny = 1e-5;
    for (int dr = 0; dr <= 1; ++dr)
        for (int dc = 0; dc <= 1; ++dc) {
            if ((dc == 1 && tx < tiny) || (dc == 0 && tx > 1.0 - tiny)) continue;
            if ((dr == 1 && ty < tiny) || (dr == 0 && ty > 1.0 - tiny)) continue;
            // Past the last row or column the neighbour is clamped to the edge node, as a point
            // there may lie up to one cell beyond it.
            const int r = std::min(iy + dr, rows - 1), c = std::min(ix + dc, cols - 1);
            if (!(Height(r, c) > 0.0f)) return true;
        }
    return false;
}
