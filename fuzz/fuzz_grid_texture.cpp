// Fuzz target: Grid descriptions (.grid).
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "textures/Grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Grid::ReadDescriptionFile(FuzzFile(data, size, "input.grid").c_str());
    return 0;
}
