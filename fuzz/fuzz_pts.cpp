// Fuzz target: Reson sonar exports (".pts").
#include "fuzz/FuzzFile.h"
#include "soundings/SoundingFileReaders.h"

// Takes an input through open, origin search and block reads, each step needing the one before it,
// and stops after 100000 blocks so that a run ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.pts");
    ResonExportReader reader;
    if (!reader.Open(path)) return 0;
    float e = 0, n = 0;
    if (!reader.FindOrigin(e, n)) return 0;
    double sum = 0;
    for (int k = 0; k < 100000 && reader.ReadBlock([&](float x, float y, float z) { sum += x + y + z; }); ++k) {
    }
    return 0;
}
