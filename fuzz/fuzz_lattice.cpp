// Fuzz target: LatTexture descriptions (.lat).
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "textures/LatTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LatTexture::ReadDescriptionFile(FuzzFile(data, size, "input.lat").c_str());
    return 0;
}
