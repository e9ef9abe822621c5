// FreeFormatScanner: reads blank-separated words, numbers and quoted texts
// from an open stream, the way "%s", "%f" and "%d" scan them, for the data
// files that are not keyword files.  Every read is bounded: a word keeps at
// most kMaxWord characters (the rest of it is skipped), a text at most
// kMaxText (the rest is skipped and Truncated() tells so).
#ifndef KV_GEODATA_FREEFORMATSCANNER_H
#define KV_GEODATA_FREEFORMATSCANNER_H

#include <cstdio>
#include <string>

class FreeFormatScanner {
public:
    static constexpr size_t kMaxWord = 1023;
    static constexpr size_t kMaxText = 65536;

    explicit FreeFormatScanner(FILE* in) : in(in) {}

    // The next word; false at end of input.
    bool Word(std::string& out);
    // The next word as a finite number (the whole word must be one); false at
    // end of input or for a word that is not a number (Failed() then tells
    // which).
    bool Float(float& out);
    bool Double(double& out);
    // The next word as a whole number within [low, high].
    bool Int(long& out, long low, long high);
    // Skips to the next double quote and answers the characters up to the
    // following one (blanks and line ends included, the quotes not); false
    // when the input ends first.
    bool QuotedText(std::string& out);

    // The word that failed to read as a number ("" at end of input).
    const std::string& Failed() const { return failed; }
    // The last QuotedText was longer than kMaxText and was cut.
    bool Truncated() const { return truncated; }

private:
    FILE* in;
    std::string failed;
    bool truncated = false;
};

#endif
