// Leading decimal numbers of command words.
#include "scene/LeadingNumber.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace {
// Both readers skip blanks, take one optional sign and walk the digits themselves, so whatever
// follows the number in the word is ignored rather than refused.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
const char* SkipBlanks(const char* p) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}
}  // namespace

double LeadingDouble(const char* word) {
    if (!word) return 0.0;
    const char* p = SkipBlanks(word);
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (IsDigit(*p)) ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) ++p, digits = true;
    }
    if (!digits) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        // The exponent counts only when a digit follows it: "2e" and "2e+" read as 2, "2e3" as
        // 2000.
        if (IsDigit(*q)) {
            while (IsDigit(*q)) ++q;
            p = q;
        }
    }
    // Only the decimal prefix reaches strtod, so "inf", "nan" and hex never do.
    std::string prefix(start, p);
    return std::strtod(prefix.c_str(), nullptr);
}

int LeadingInteger(const char* word) {
    if (!word) return 0;
    const char* p = SkipBlanks(word);
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    long long value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Held at one above INT_MAX, so a long run of digits cannot overflow while -2147483648
        // still comes out exactly; a positive value is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}
