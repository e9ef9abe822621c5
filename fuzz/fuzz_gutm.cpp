// Fuzz target: GUTM terrain files, with their CONVERSION_GRID sections
// resampled by the bilinear method; then the height query on the grid.
#include "fuzz/FuzzFile.h"
#include "geodata/ConversionMethod.h"
#include "geodata/Gutm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A few lines can ask for hundreds of millions of output nodes, which
    // the viewer then makes on every core; the fuzzer looks for faults,
    // not for that work.
    BilinearInterpolation::Instance().SetOutputLimit(1 << 20);
    const std::string path = FuzzFile(data, size, "input.gutm");
    Gutm* gutm = new Gutm();
    gutm->SetFilePath(path.c_str());
    if (gutm->Read() == 0) {
        const GutmGrid& grid = gutm->Grid();
        (void)gutm->HeightAt(grid.cellSize * 0.5f, grid.cellSize * 1.5f, 0.0f);
    }
    delete gutm;
    return 0;
}
