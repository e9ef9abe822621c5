// Fuzz target: Triangles files (.strip), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/Triangles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Triangles::ReadFromPath(FuzzFile(data, size, "input.strip").c_str());
    return 0;
}
