// Reading a block of numbers in pieces on every core; see TextNumberBlock.h.
#include "geodata/TextNumberBlock.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/ParallelFor.h"
#include "geodata/TextNumberReader.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A piece takes a core about a millisecond: smaller ones cost more in
// starting threads than they save, on a busy machine most of all.
const size_t MinPieceBytes = 256 * 1024;

// The tokens of text [begin, end), which starts at white space or at the
// start of the text and ends at white space or at the end of the text.
size_t CountTokens(const char* text, size_t begin, size_t end) {
    size_t tokens = 0;
    bool inToken = false;
    for (size_t i = begin; i < end; ++i) {
        const bool space = IsSpace(text[i]);
        tokens += !space && !inToken;
        inToken = !space;
    }
    return tokens;
}

}  // namespace

bool TextNumberBlock::Read(const char* text, size_t size, size_t count, float* out, size_t& used, size_t pieces) {
    if (pieces == 0) pieces = std::min<size_t>(ParallelFor::Threads() * 4, size / MinPieceBytes);
    pieces = std::max<size_t>(1, std::min(pieces, std::max<size_t>(size, 1)));
    // Piece i is [bounds[i], bounds[i + 1]); every bound but the first and
    // the last moves forward onto white space.
    std::vector<size_t> bounds(pieces + 1);
    for (size_t i = 0; i <= pieces; ++i) {
        size_t b = i == pieces ? size : size / pieces * i;
        while (i > 0 && b < size && !IsSpace(text[b])) ++b;
        bounds[i] = std::max(b, i > 0 ? bounds[i - 1] : 0);
    }
    std::vector<size_t> first(pieces + 1, 0);
    ParallelFor::Run(pieces, 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) first[i + 1] = CountTokens(text, bounds[i], bounds[i + 1]);
    });
    for (size_t i = 0; i < pieces; ++i) first[i + 1] += first[i];
    if (first[pieces] < count) return false;  // the block ends early

    std::atomic<bool> regular{true};
    std::vector<size_t> ends(pieces, 0);
    ParallelFor::Run(pieces, 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end && regular; ++i) {
            size_t k = first[i];
            if (k >= count) continue;
            const char* p = text + bounds[i];
            const char* lim = text + bounds[i + 1];
            for (; k < count; ++k) {
                while (p < lim && IsSpace(*p)) ++p;
                if (p == lim) break;
                const char* t = p;
                while (t < lim && !IsSpace(*t)) ++t;
                if (size_t(t - p) > LongestToken || !TextNumberReader::TokenFloat(p, t, out[k])) {
                    regular = false;
                    return;
                }
                p = t;
            }
            ends[i] = size_t(p - text);
        }
    });
    if (!regular) return false;
    // The last value lies in the last piece whose numbers start before count.
    size_t last = 0;
    while (last + 1 < pieces && first[last + 1] < count) ++last;
    used = count == 0 ? 0 : ends[last];
    return true;
}
