// Fuzz target: USGS DEM files in the ASCII exchange format, read and placed
// by the DEM object; then the height query inside and beside the grid.
#include "fuzz/FuzzFile.h"
#include "geodata/Dtm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile(data, size, "input.dem");
    Dtm* dtm = new Dtm();
    dtm->SetFilePath(path.c_str());
    if (dtm->Read() == 0) {
        double bounds[6];
        dtm->GetLocalBounds(bounds);
        (void)dtm->HeightAt(float((bounds[2] + bounds[3]) / 2), float((bounds[0] + bounds[1]) / 2), 0.0f);
        (void)dtm->HeightAt(float(bounds[2] + 1.0), float(bounds[0]), 0.0f);
    }
    delete dtm;
    return 0;
}
