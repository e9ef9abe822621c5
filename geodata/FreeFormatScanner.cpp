// Bounded scanning of free-format data files; see FreeFormatScanner.h.
#include "geodata/FreeFormatScanner.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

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
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) {
        failed = word;
        return false;
    }
    out = v;
    return true;
}

bool FreeFormatScanner::Float(float& out) {
    double v = 0.0;
    if (!Double(v)) return false;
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
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || v < low || v > high) {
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
    return c == '"';
}
