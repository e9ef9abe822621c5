// TextNumberReader: reads whitespace-separated numbers from an open stream,
// from its current position, the way "%f" and "%d" scan them, but through a
// large buffer and std::from_chars, so that grids of millions of values load
// at disk speed.  Used for the node blocks of terrain files.
#ifndef KV_GEODATA_TEXTNUMBERREADER_H
#define KV_GEODATA_TEXTNUMBERREADER_H

#include <cstdio>
#include <vector>

class TextNumberReader {
public:
    explicit TextNumberReader(FILE* in, size_t bufferSize = 1 << 20);

    // Each answers true and sets value on success.  On end of input or on
    // text that does not begin a number the value is left alone and the
    // answer is false; the reader then stays stuck at that point, as a
    // scanf stream does after a matching failure.
    bool NextFloat(float& value);
    bool NextInt(int& value);

    // Skips white space and tells whether anything but white space is left.
    bool AtEnd();

    // Reads the whole token [first, last), which holds no white space, as
    // NextFloat reads it when white space or the end of input follows: true
    // with value set only when the token is exactly one number.  For readers
    // that cut a text into pieces and read them apart.
    static bool TokenFloat(const char* first, const char* last, float& value);

private:
    // The number at first, read by from_chars as "%f" reads it (a leading
    // '+', out-of-range values to infinity or zero); after := the first
    // character after it.  False for text that is no number.
    static bool GeneralFloat(const char* first, const char* last, float& value, const char*& after);
    // Makes sure the buffer holds a whole token (or the rest of the input)
    // from pos on; answers false at end of input.
    bool FillToken();
    // Moves the unread rest to the front of the buffer and reads behind it.
    void Refill();

    FILE* in;
    std::vector<char> buffer;
    size_t pos = 0;
    size_t end = 0;
    bool eof = false;
    bool stuck = false;
};

#endif
