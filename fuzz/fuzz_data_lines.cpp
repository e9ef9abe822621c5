// Fuzz target: DataLines files (.gdl), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/DataLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataLines object;
    if (object.SetFilePath(FuzzFile(data, size, "input.gdl").c_str()) == 0) object.Read();
    return 0;
}
