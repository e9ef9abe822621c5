// Readers of numbers written as text, strict for commands and as stored
// files hold them for keyword files.
#include "core/NumberReaders.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The "C" locale, made once: numbers read the same under any user locale.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Past the digits at p.
const char* SkipDigits(const char* p) {
    while (IsDigit(*p)) ++p;
    return p;
}

// The end of the decimal number at p ([sign] digits [. digits] [exponent],
// at least one digit before the exponent), or null when none starts there.
const char* DecimalEnd(const char* p) {
    if (*p == '+' || *p == '-') ++p;
    const char* q = SkipDigits(p);
    bool digits = q > p;
    if (*q == '.') {
        const char* fraction = q + 1;
        q = SkipDigits(fraction);
        digits = digits || q > fraction;
    }
    if (!digits) return nullptr;
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (!IsDigit(*e)) return nullptr;
        q = SkipDigits(e);
    }
    return q;
}

// True when only blanks follow p.
bool OnlyBlanks(const char* p) { return *SkipBlanks(p) == '\0'; }

}  // namespace

bool ReadWholeNumber(const char* word, long long low, long long high, long long& out) {
    if (!word) return false;
    const char* p = SkipBlanks(word);
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    // Accumulated as a negative number, whose range is the larger one.
    long long value = 0;
    for (; IsDigit(*p); ++p) {
        const int digit = *p - '0';
        if (value < (LLONG_MIN + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!OnlyBlanks(p)) return false;
    if (!negative) {
        if (value == LLONG_MIN) return false;
        value = -value;
    }
    if (value < low || value > high) return false;
    out = value;
    return true;
}

bool ReadWholeNumber(const char* word, int low, int high, int& out) {
    long long value = 0;
    if (!ReadWholeNumber(word, static_cast<long long>(low), static_cast<long long>(high), value)) return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadWholeNumber(const char* word, long low, long high, long& out) {
    long long value = 0;
    if (!ReadWholeNumber(word, static_cast<long long>(low), static_cast<long long>(high), value)) return false;
    out = static_cast<long>(value);
    return true;
}

bool ReadFiniteDecimal(const char* word, double& out) {
    if (!word) return false;
    const char* start = SkipBlanks(word);
    const char* end = DecimalEnd(start);
    if (!end || !OnlyBlanks(end)) return false;
    // Only the checked decimal text reaches strtod, so no hexadecimal,
    // "inf" or "nan" form can.
    const std::string number(start, end);
    const double value = strtod_l(number.c_str(), nullptr, CLocale());
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ReadDecimalInRange(const char* word, double low, double high, double& out) {
    double value = 0.0;
    if (!ReadFiniteDecimal(word, value) || !(value >= low && value <= high)) return false;
    out = value;
    return true;
}

bool ReadFlag(const char* word) {
    if (!word) return false;
    const char* p = SkipBlanks(word);
    if (*p == '+' || *p == '-') ++p;
    const char* end = SkipDigits(p);
    if (end == p || !OnlyBlanks(end)) return false;
    for (; p < end; ++p)
        if (*p != '0') return true;
    return false;
}

int LeadingFileInteger(const char* field) {
    if (!field) return 0;
    errno = 0;
    const long value = std::strtol(field, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double LeadingFileNumber(const char* field) {
    if (!field) return 0.0;
    return strtod_l(field, nullptr, CLocale());
}

bool ReadFileNumber(const char* field, double& out) {
    if (!field || !*field) return false;
    char* end = nullptr;
    const double value = strtod_l(field, &end, CLocale());
    if (end == field || *end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

CNumbersScope::CNumbersScope() : previous(uselocale(CLocale())) {}

CNumbersScope::~CNumbersScope() { uselocale(static_cast<locale_t>(previous)); }
