// Fuzz target: DataPoints files (.gdp), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/DataPoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataPoints object;
    if (object.SetFilePath(FuzzFile(data, size, "input.gdp").c_str()) == 0) object.Read();
    return 0;
}
