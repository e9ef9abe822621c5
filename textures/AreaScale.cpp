// Area-weighted rescaling of RGBA pictures; see AreaScale.h.
#include "textures/AreaScale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/ParallelFor.h"

namespace {

// The old texels under each new texel along one axis, with the length each
// shares with it: taps [begin[i], begin[i + 1]) for new texel i.
struct Taps {
    std::vector<int> begin;
    std::vector<int> index;
    std::vector<float> weight;
};

// Returns the taps of scaling inSize texels to outSize.
Taps MakeTaps(int inSize, int outSize) {
    Taps taps;
    const double ratio = static_cast<double>(inSize) / outSize;
    taps.begin.reserve(static_cast<size_t>(outSize) + 1);
    for (int i = 0; i < outSize; ++i) {
        taps.begin.push_back(static_cast<int>(taps.index.size()));
        const double start = i * ratio, end = std::min((i + 1) * ratio, static_cast<double>(inSize));
        for (int j = static_cast<int>(start); j < inSize && j < end; ++j) {
            const double shared = std::min(end, j + 1.0) - std::max(start, static_cast<double>(j));
            if (shared <= 0) continue;
            taps.index.push_back(j);
            taps.weight.push_back(static_cast<float>(shared / ratio));
        }
    }
    taps.begin.push_back(static_cast<int>(taps.index.size()));
    return taps;
}

// Scales one row of inWidth RGBA texels into line (outWidth x 4 floats).
void ScaleRow(const uint8_t* row, const Taps& taps, int outWidth, float* line) {
    for (int i = 0; i < outWidth; ++i) {
        float sum[4] = {0, 0, 0, 0};
        for (int k = taps.begin[i]; k < taps.begin[i + 1]; ++k) {
            const uint8_t* texel = row + static_cast<size_t>(taps.index[k]) * 4;
            const float w = taps.weight[k];
            for (int c = 0; c < 4; ++c) sum[c] += w * texel[c];
        }
        for (int c = 0; c < 4; ++c) line[4 * i + c] = sum[c];
    }
}

// sum += w x line over n floats.  Plain pointers that alias nothing, so
// that the compiler keeps them in registers and works several at once.
void AddWeighted(float w, const float* __restrict line, float* __restrict sum, size_t n) {
    for (size_t i = 0; i < n; ++i) sum[i] += w * line[i];
}

// The sums rounded to the nearest byte within 0 to 255.
void Round(const float* __restrict sum, uint8_t* __restrict target, size_t n) {
    for (size_t i = 0; i < n; ++i) target[i] = static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, sum[i] + 0.5f)));
}

// Halves rows [firstRow, endRow) of a picture both ways into out (row
// firstRow first): each new texel the mean of its four, rounded half up.
// That is the area average exactly (weights of a half sum bytes without
// rounding in a float), at a fraction of its cost: every mipmap level is
// a halving.
void HalveRowsInto(const uint8_t* in, int inWidth, uint8_t* out, int outWidth, int firstRow, int endRow,
                   unsigned threads) {
    const size_t inRow = static_cast<size_t>(inWidth) * 4, outRow = static_cast<size_t>(outWidth) * 4;
    const size_t grain = std::max<size_t>(1, (size_t(1) << 16) / std::max<size_t>(outRow, 1));
    ParallelFor::Run(static_cast<size_t>(endRow - firstRow), grain, [&](size_t bandBegin, size_t bandEnd) {
        for (size_t y = firstRow + bandBegin; y < firstRow + bandEnd; ++y) {
            const uint8_t* __restrict top = in + 2 * y * inRow;
            const uint8_t* __restrict bottom = top + inRow;
            uint8_t* __restrict target = out + (y - firstRow) * outRow;
            for (size_t x = 0; x < static_cast<size_t>(outWidth); ++x)
                for (size_t c = 0; c < 4; ++c) {
                    const unsigned sum = unsigned(top[8 * x + c]) + top[8 * x + 4 + c] + bottom[8 * x + c] +
                                         bottom[8 * x + 4 + c];
                    target[4 * x + c] = static_cast<uint8_t>((sum + 2) >> 2);
                }
        }
    }, threads);
}

}  // namespace

void AreaScale(const uint8_t* in, int inWidth, int inHeight, uint8_t* out, int outWidth, int outHeight,
               unsigned threads) {
    AreaScaleRows(in, inWidth, inHeight, out, outWidth, outHeight, 0, outHeight, threads);
}

void AreaScaleRows(const uint8_t* in, int inWidth, int inHeight, uint8_t* out, int outWidth, int outHeight,
                   int firstRow, int endRow, unsigned threads) {
    if (firstRow < 0) firstRow = 0;
    if (firstRow >= std::min(endRow, outHeight)) return;
    AreaScaleRowsInto(in, inWidth, inHeight, out + static_cast<size_t>(firstRow) * outWidth * 4, outWidth, outHeight,
                      firstRow, endRow, threads);
}

void AreaScaleRowsInto(const uint8_t* in, int inWidth, int inHeight, uint8_t* out, int outWidth, int outHeight,
                       int firstRow, int endRow, unsigned threads) {
    if (firstRow < 0) firstRow = 0;
    if (endRow > outHeight) endRow = outHeight;
    if (firstRow >= endRow) return;
    if (inWidth == 2 * outWidth && inHeight == 2 * outHeight) {
        HalveRowsInto(in, inWidth, out, outWidth, firstRow, endRow, threads);
        return;
    }
    const Taps columns = MakeTaps(inWidth, outWidth);
    const Taps rows = MakeTaps(inHeight, outHeight);
    const size_t lineSize = static_cast<size_t>(outWidth) * 4;
    // Every new row is its own sum, so bands of rows go to every core and
    // the texels are the same whichever core made them.
    const size_t grain = std::max<size_t>(1, (size_t(1) << 16) / std::max<size_t>(lineSize, 1));
    ParallelFor::Run(static_cast<size_t>(endRow - firstRow), grain, [&](size_t bandBegin, size_t bandEnd) {
        std::vector<float> line(lineSize), sum(lineSize);
        // Neighbouring new rows share an old row at their edge: it is scaled once.
        int cachedRow = -1;
        for (size_t y = firstRow + bandBegin; y < firstRow + bandEnd; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (int k = rows.begin[y]; k < rows.begin[y + 1]; ++k) {
                const int oldRow = rows.index[k];
                if (oldRow != cachedRow) {
                    ScaleRow(in + static_cast<size_t>(oldRow) * inWidth * 4, columns, outWidth, line.data());
                    cachedRow = oldRow;
                }
                AddWeighted(rows.weight[k], line.data(), sum.data(), lineSize);
            }
            Round(sum.data(), out + (y - firstRow) * lineSize, lineSize);
        }
    }, threads);
}
