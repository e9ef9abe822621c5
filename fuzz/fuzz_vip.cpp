// Fuzz target: Vip files (.vip), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "scene/Vip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Vip object;
    if (object.SetFilePath(FuzzFile(data, size, "input.vip").c_str()) == 0) object.Read();
    return 0;
}
