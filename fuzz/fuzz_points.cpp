// Fuzz target: Points files (.point), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/Points.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Points::ReadFromPath(FuzzFile(data, size, "input.point").c_str());
    return 0;
}
