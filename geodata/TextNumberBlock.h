// TextNumberBlock: reads a block of whitespace-separated numbers that lies
// wholly in memory on every core.  The text is cut at white space into
// pieces (a number never spans white space); each piece's numbers are
// counted, the counts give where each piece's values go, and the pieces are
// read apart with the very token reading of TextNumberReader, so every value
// comes out as the serial reader makes it.  Anything the serial reader would
// not take as one number per token (text that is no number, a number run
// together with the next, a block that ends early, a token of more than
// LongestToken characters) makes the whole block irregular: the caller then
// reads it with TextNumberReader, which names the fault as it always has.
#ifndef KV_GEODATA_TEXTNUMBERBLOCK_H
#define KV_GEODATA_TEXTNUMBERBLOCK_H

#include <cstddef>

class TextNumberBlock {
public:
    // Tokens longer than this are left to the serial reader (no number of a
    // grid needs more; the serial reader reads them through its own buffer).
    static constexpr size_t LongestToken = 40;

    // Reads the first count numbers of text [0, size) into out[0, count).
    // Answers true with used := the offset just past the last of them, or
    // false (out then holds nothing to rely on) for an irregular block.
    // pieces is how many pieces the text is cut into, 0 for a number that
    // suits the cores and the size.
    static bool Read(const char* text, size_t size, size_t count, float* out, size_t& used, size_t pieces = 0);
};

#endif
