// Fuzz target: TextureCollection files (.img).
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzGl.h"
#include "scene/TextureCollection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!HaveFuzzGl()) return 0;
    TextureCollection::ReadFile(FuzzFile(data, size, "input.img").c_str());
    return 0;
}
