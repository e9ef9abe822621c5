// Fuzz target: colour tables ("clut1.0" files), loaded and rescaled.
#include "fuzz/FuzzFile.h"
#include "textures/Clut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.clut");
    Clut clut;
    clut.SetFilePath(path.c_str());
    if (clut.Load() == 0) {
        clut.UpdateRange();
        (void)clut.FindEntryAtOrAbove(clut.GetMin() + 0.5f * clut.GetRange());
        clut.FillTexels(256);
    }
    return 0;
}
