// Fuzz target: AveragingOverview files (.avov), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "scene/AveragingOverview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AveragingOverview object;
    if (object.SetFilePath(FuzzFile(data, size, "input.avov").c_str()) == 0) object.Read();
    return 0;
}
