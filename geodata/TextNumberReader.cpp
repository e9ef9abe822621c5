#include "geodata/TextNumberReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Powers of ten that float and double hold exactly.
const float FloatPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
const double DoublePow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common plain decimal ([sign] digits [. digits]) as one exact
// division, which rounds correctly; answers false for anything else
// (exponents, inf, nan, too many digits), which the caller then hands to
// from_chars.  end receives the first character after the number.
bool PlainDecimal(const char* p, const char* lim, float& value, const char*& end) {
    bool neg = false;
    if (p < lim && (*p == '-' || *p == '+')) neg = *p++ == '-';
    uint64_t m = 0;
    int digits = 0, scale = 0;
    const char* start = p;
    while (p < lim && *p >= '0' && *p <= '9') {
        if (m == 0 && *p == '0') {  // leading zeros carry no digits
            ++p;
            continue;
        }
        if (++digits > 18) return false;
        m = m * 10 + uint64_t(*p++ - '0');
    }
    bool sawDigit = p > start;
    if (p < lim && *p == '.') {
        ++p;
        sawDigit |= p < lim && *p >= '0' && *p <= '9';
        while (p < lim && *p >= '0' && *p <= '9') {
            if (m != 0 || *p != '0') {
                if (++digits > 18) return false;
            }
            m = m * 10 + uint64_t(*p++ - '0');
            ++scale;
        }
    }
    // A lone sign or point is no number: from_chars decides what it is.
    if (!sawDigit) return false;
    if (p < lim && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return false;
    end = p;
    if (m < (uint64_t(1) << 24) && scale <= 10) {
        float v = float(m) / FloatPow10[scale];
        value = neg ? -v : v;
        return true;
    }
    if (m < (uint64_t(1) << 53) && scale <= 22) {
        float v = float(double(m) / DoublePow10[scale]);
        value = neg ? -v : v;
        return true;
    }
    return false;
}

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
        Refill();
    }
}

void TextNumberReader::Refill() {
    size_t keep = end - pos;
    if (keep && pos) std::memmove(buffer.data(), buffer.data() + pos, keep);
    pos = 0;
    end = keep;
    if (!in) {
        eof = true;
        return;
    }
    size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, in);
    end += got;
    if (got == 0) eof = true;
}

bool TextNumberReader::AtEnd() { return !FillToken(); }

bool TextNumberReader::NextFloat(float& value) {
    if (stuck) return false;
    // Fast path: a plain decimal that lies wholly in the buffer.
    for (;;) {
        while (pos < end && IsSpace(buffer[pos])) ++pos;
        if (end - pos >= 64 || eof) break;
        Refill();
    }
    if (pos < end) {
        const char* p = buffer.data() + pos;
        const char* lim = buffer.data() + end;
        const char* after = p;
        const char c = *p;
        if (((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') && PlainDecimal(p, lim, value, after) &&
            (after < lim || eof)) {
            pos = size_t(after - buffer.data());
            return true;
        }
    }
    if (!FillToken()) return false;
    const char* after = nullptr;
    float v = 0.0f;
    if (!GeneralFloat(buffer.data() + pos, buffer.data() + end, v, after)) {
        stuck = true;
        return false;
    }
    value = v;
    pos = size_t(after - buffer.data());
    return true;
}

bool TextNumberReader::GeneralFloat(const char* first, const char* last, float& value, const char*& after) {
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
    if (res.ec != std::errc() || (plus && res.ptr == p)) return false;
    value = v;
    after = res.ptr;
    return true;
}

bool TextNumberReader::TokenFloat(const char* first, const char* last, float& value) {
    const char c = *first;
    const char* after = first;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
        if (PlainDecimal(first, last, value, after)) return after == last;
    }
    float v = 0.0f;
    if (!GeneralFloat(first, last, v, after) || after != last) return false;
    value = v;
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
