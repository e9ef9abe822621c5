// Fuzz target: Vector files (.vector), read as the scene reads them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "scene/Vector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Vector object;
    if (object.SetFilePath(FuzzFile(data, size, "input.vector").c_str()) == 0) object.Read();
    return 0;
}
