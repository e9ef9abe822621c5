// Fuzz target: the geographic coordinate files of xyz_LatLong objects
// (".asc"), read in passes as the object draws them.
#include "fuzz/FuzzFile.h"
#include "soundings/SoundingFileReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.asc");
    LatLongReader reader;
    float first[3];
    if (!reader.Open(path, first)) return 0;
    double sum = 0;
    for (int pass = 0; pass < 10000 && !reader.Done(); ++pass)
        reader.ReadPass(7, [&](float a, float b, float c) { sum += a + b + c; });
    return 0;
}
