// Fuzz target: ProximityHighlighter files (.proximity), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "scene/ProximityHighlighter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProximityHighlighter object;
    if (object.SetFilePath(FuzzFile(data, size, "input.proximity").c_str()) == 0) object.Read();
    return 0;
}
