// Fuzz target: sounding and swath stream descriptions ("sss", "sws"), and
// the data files they name: "utmxyz" triples and "ascii" swath blocks.
#include <cstdio>

#include "fuzz/FuzzFile.h"
#include "soundings/SoundingFileReaders.h"
#include "soundings/StreamDescription.h"

// Feeds one input to three kinds of reader in turn: stream descriptions, once for each BEGIN line,
// then coordinate triples, then swath blocks. Each pass opens the file anew and so starts at its
// first byte, and the loops are capped to keep long inputs short.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.sss");
    for (const char* begin : {"BEGIN SOUNDING_STREAM", "BEGIN SWATH_STREAM"}) {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            StreamDescription description;
            description.Read(f, begin);
            std::fclose(f);
        }
    }
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        double xyz[3];
        bool broken = false;
        for (int n = 0; n < 100000 && ReadUtmXyzTriple(f, xyz, &broken); ++n) {
        }
        std::fclose(f);
    }
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        double e = 0, n = 0;
        ReadSwathPosition(f, e, n);
        // The position read has moved the file on; going back lets the block reader see the input
        // from its start.
        std::rewind(f);
        SwathBlock block;
        bool broken = false;
        for (int k = 0; k < 10000 && ReadSwathBlock(f, block, &broken); ++k) {
        }
        std::fclose(f);
    }
    return 0;
}
