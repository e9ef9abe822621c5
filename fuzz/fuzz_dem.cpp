// Fuzz target: USGS DEM files in the ASCII exchange format.
#include <cstdio>

#include "fuzz/FuzzFile.h"
#include "geodata/DtmGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.dem");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    DtmGrid grid;
    grid.Read(f, "input.dem");
    std::fclose(f);
    return 0;
}
