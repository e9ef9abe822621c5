// Fuzz target: Tube files (.tube), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/Tube.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tube::ReadFromPath(FuzzFile(data, size, "input.tube").c_str());
    return 0;
}
