// Fuzz target: TextureScreen files (.screen).
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzGl.h"
#include "scene/TextureScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!HaveFuzzGl()) return 0;
    TextureScreen::ReadFile(FuzzFile(data, size, "input.screen").c_str());
    return 0;
}
