// The readers' bounded cursor over a file held in memory.
#include "textures/RasterReaders.h"

#include <climits>
#include <cstring>

// Hands out the bytes in memory as lines, decimal integers or raw blocks, all through one shared
// position, so each call goes on where the last one stopped. ReadLine keeps the newline and cuts a
// line at maxChars, leaving the rest for the next call.
bool RasterBytes::ReadLine(std::string& line, size_t maxChars) {
    line.clear();
    if (position >= size) return false;
    const size_t limit = size - position < maxChars ? size - position : maxChars;
    const void* feed = std::memchr(bytes + position, '\n', limit);
    const size_t length = feed ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - (bytes + position)) + 1 : limit;
    line.assign(reinterpret_cast<const char*>(bytes + position), length);
    position += length;
    return true;
}

bool RasterBytes::ScanInt(int& value) {
    while (position < size && std::strchr(" \t\n\v\f\r", bytes[position]) && bytes[position]) ++position;
    // A separate cursor, so that a failed scan consumes the white space but not a lone sign.
    size_t p = position;
    bool negative = false;
    if (p < size && (bytes[p] == '+' || bytes[p] == '-')) negative = bytes[p++] == '-';
    if (p >= size || bytes[p] < '0' || bytes[p] > '9') return false;
    long long number = 0;
    // Digits past INT_MAX are consumed but no longer added, so number cannot overflow; 99999999999
    // ends as INT_MAX.
    for (; p < size && bytes[p] >= '0' && bytes[p] <= '9'; ++p)
        if (number <= INT_MAX) number = number * 10 + (bytes[p] - '0');
    if (negative) number = -number;
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    position = p;
    return true;
}

size_t RasterBytes::Read(uint8_t* out, size_t n) {
    const size_t count = n < size - position ? n : size - position;
    std::memcpy(out, bytes + position, count);
    position += count;
    return count;
}
