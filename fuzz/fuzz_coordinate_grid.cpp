// Fuzz target: CoordinateGrid files (.cga), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/CoordinateGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CoordinateGrid::ReadFromPath(FuzzFile(data, size, "input.cga").c_str());
    return 0;
}
