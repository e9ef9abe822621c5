#include "geodata/TextNumberReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

TextNumberReader::TextNumberReader(FILE* stream, size_t bufferSize)
    : in(stream), buffer(bufferSize < 256 ? 256 : bufferSize) {}

// Answers false at end of input; otherwise pos points at a non-blank and the
// token that starts there lies wholly inside the buffer (tokens longer than
// the buffer are cut, which only a hostile file produces).
bool TextNumberReader::FillToken() {
    for (;;) {
        while (pos < end && IsSpace(buffer[pos])) ++pos;
        if (pos < end) {
            size_t t = pos;
            while (t < end && !IsSpace(buffer[t])) ++t;
            if (t < end || eof) return true;
            if (pos == 0 && end == buffer.size()) return true;  // token longer than the buffer
        } else if (eof) {
            return false;
        }
        // Move what is left to the front and read more behind it.
        size_t keep = end - pos;
        if (keep && pos) std::memmove(buffer.data(), buffer.data() + pos, keep);
        pos = 0;
        end = keep;
        if (!in) { eof = true; continue; }
        size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, in);
        end += got;
        if (got == 0) eof = true;
    }
}

bool TextNumberReader::AtEnd() { return !FillToken(); }

bool TextNumberReader::NextFloat(float& value) {
    if (stuck || !FillToken()) return false;
    const char* first = buffer.data() + pos;
    const char* last = buffer.data() + end;
    // "%f" takes a leading '+'; from_chars does not.
    const char* p = first;
    bool plus = false;
    if (*p == '+') { ++p; plus = true; }
    float v = 0.0f;
    auto res = std::from_chars(p, last, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // scanf gives the nearest representable value; so do we.
        double d = 0.0;
        auto rd = std::from_chars(p, last, d, std::chars_format::general);
        if (rd.ec == std::errc()) {
            v = d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            if (d != 0.0 && std::abs(d) < 1.0) v = d > 0 ? 0.0f : -0.0f;
            res.ptr = rd.ptr;
            res.ec = std::errc();
        } else {
            res.ptr = p;
            while (res.ptr < last && !IsSpace(*res.ptr)) ++res.ptr;
            v = 0.0f;
            res.ec = std::errc();
        }
    }
    if (res.ec != std::errc() || (plus && res.ptr == p)) {
        stuck = true;
        return false;
    }
    value = v;
    pos = size_t(res.ptr - buffer.data());
    return true;
}

bool TextNumberReader::NextInt(int& value) {
    if (stuck || !FillToken()) return false;
    const char* p = buffer.data() + pos;
    const char* last = buffer.data() + end;
    bool neg = false;
    if (*p == '+' || *p == '-') { neg = (*p == '-'); ++p; }
    if (p >= last || *p < '0' || *p > '9') {
        stuck = true;
        return false;
    }
    long long v = 0;
    while (p < last && *p >= '0' && *p <= '9') {
        if (v < (1LL << 40)) v = v * 10 + (*p - '0');
        ++p;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    value = int(v);
    pos = size_t(p - buffer.data());
    return true;
}
