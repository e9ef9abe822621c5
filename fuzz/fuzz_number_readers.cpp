// Fuzz target: the shared number readers, each on the input as one word,
// with what each promises checked.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/NumberReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string word(reinterpret_cast<const char*>(data), size);
    const char* text = word.c_str();
    long long whole = 0;
    if (ReadWholeNumber(text, -1000LL, 1000LL, whole) && (whole < -1000 || whole > 1000)) std::abort();
    int small = 0;
    (void)ReadWholeNumber(text, 0, 255, small);
    double d = 0.0;
    if (ReadFiniteDecimal(text, d) && !std::isfinite(d)) std::abort();
    if (ReadDecimalInRange(text, -1.0, 1.0, d) && !(d >= -1.0 && d <= 1.0)) std::abort();
    // A whole number is also a finite decimal.
    if (ReadWholeNumber(text, -1000LL, 1000LL, whole) && !ReadFiniteDecimal(text, d)) std::abort();
    (void)ReadFlag(text);
    (void)LeadingFileInteger(text);
    (void)LeadingFileNumber(text);
    if (ReadFileNumber(text, d) && !std::isfinite(d)) std::abort();
    return 0;
}
