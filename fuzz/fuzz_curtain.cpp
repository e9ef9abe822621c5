// Fuzz target: Curtain files (.ctn), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/Curtain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Curtain::ReadFromPath(FuzzFile(data, size, "input.ctn").c_str());
    return 0;
}
