// Bounded scanning of free-format data files; see FreeFormatScanner.h.
#include "geodata/FreeFormatScanner.h"
#include "core/NumberReaders.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

// Word takes blank-separated characters from the stream, and the number readers parse what it
// returns, Float by narrowing the result of Double. They clear failed first, so after a false
// answer an empty failed means the input ended. A rejected word is already consumed, and the next
// read continues behind it.
bool FreeFormatScanner::Word(std::string& out) {
    out.clear();
    int c;
    do {
        c = std::getc(in);
    } while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    while (c != EOF && !std::isspace(c)) {
        if (out.size() < kMaxWord) out += static_cast<char>(c);
        c = std::getc(in);
    }
    return true;
}

bool FreeFormatScanner::Double(double& out) {
    std::string word;
    failed.clear();
    if (!Word(word)) return false;
    double v = 0.0;
    if (!ReadFileNumber(word.c_str(), v)) {
        failed = word;
        return false;
    }
    out = v;
    return true;
}

bool FreeFormatScanner::Float(float& out) {
    double v = 0.0;
    if (!Double(v)) return false;
    // Tested before narrowing because a double such as 1e39 does not fit a float; failed then
    // holds the value printed anew, not the word as the file spelled it.
    if (std::fabs(v) > 3.4e38) {
        failed = std::to_string(v);
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool FreeFormatScanner::Int(long& out, long low, long high) {
    std::string word;
    failed.clear();
    if (!Word(word)) return false;
    long v = 0;
    if (!ReadWholeNumber(word.c_str(), low, high, v)) {
        failed = word;
        return false;
    }
    out = v;
    return true;
}

bool FreeFormatScanner::QuotedText(std::string& out) {
    out.clear();
    truncated = false;
    int c;
    do {
        c = std::getc(in);
    } while (c != EOF && c != '"');
    if (c == EOF) return false;
    for (c = std::getc(in); c != EOF && c != '"'; c = std::getc(in)) {
        if (out.size() < kMaxText)
            out += static_cast<char>(c);
        else
            truncated = true;
    }
    // Without a closing quote the answer is false, yet out keeps the characters read so far.
    return c == '"';
}
