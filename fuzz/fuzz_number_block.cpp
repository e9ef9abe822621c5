// Fuzz target: a block of numbers read in pieces on every core against the
// serial reader.  The first two bytes give how many numbers to read and
// into how many pieces to cut the rest; a block the pieces take must give
// the serial reader's floats bit for bit, and one the serial reader stops
// in must be left to it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geodata/TextNumberBlock.h"
#include "geodata/TextNumberReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t count = data[0];
    const size_t pieces = size_t(data[1] % 32) + 1;
    const char* text = reinterpret_cast<const char*>(data + 2);
    const size_t length = size - 2;
    std::vector<float> ours(count, 0.0f);
    size_t used = 0;
    const bool taken = TextNumberBlock::Read(text, length, count, ours.data(), used, pieces);
    if (!taken) return 0;
    if (used > length) std::abort();
    FILE* f = std::tmpfile();
    if (!f) return 0;
    if (length) std::fwrite(text, 1, length, f);
    std::rewind(f);
    TextNumberReader reader(f);
    for (size_t i = 0; i < count; ++i) {
        float v = 0.0f;
        if (!reader.NextFloat(v) || std::memcmp(&v, &ours[i], sizeof v) != 0) std::abort();
    }
    std::fclose(f);
    return 0;
}
