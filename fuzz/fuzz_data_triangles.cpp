// Fuzz target: DataTriangles files (.gdt), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "geodata/DataTriangles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataTriangles object;
    if (object.SetFilePath(FuzzFile(data, size, "input.gdt").c_str()) == 0) object.Read();
    return 0;
}
