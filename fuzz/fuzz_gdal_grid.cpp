// Fuzz target: elevation grids read through GDAL into terrain, from memory.
// The first byte chooses the format the rest is offered as (ESRI ASCII,
// GeoTIFF, Golden Software grids, XYZ), so that the loader's own steps
// (sizes, georeference, no-data, the frame's plan, the routes as it stands
// and warped into a UTM frame) meet every kind of raster; then the height
// query on the grid.
#include <string>
#include <vector>

#include "core/Messages.h"
#include "geodata/GdalGrid.h"
#include "textures/gdal/GdalInProcess.h"
#include "textures/gdal/GdalRaster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The grid loader reads rasters held in memory through the adapter.
    static const bool readers = (GdalInProcess::Install(), true);
    (void)readers;
    static const char* const names[] = {"input.asc", "input.tif", "input.grd", "input.xyz"};
    static const std::vector<std::string> drivers = {"AAIGrid", "GTiff", "GSAG", "GSBG", "GS7BG", "XYZ"};
    GdalRaster raster;
    if (!raster.OpenMemory(data + 1, size - 1, names[data[0] % 4], drivers)) return 0;
    GdalGrid* grid = new GdalGrid();
    grid->SetNodeLimit(1 << 20);
    grid->SetFilePath(names[data[0] % 4]);
    RasterSource source;
    source.path = raster.MemoryPath();
    source.drivers = drivers;
    if (grid->LoadSource(source) == 0) {
        const GutmGrid& g = grid->Grid();
        (void)grid->HeightAt(g.cellSize * 0.5f, g.cellSize * 1.5f, 0.0f);
    }
    delete grid;
    // No one asks for these loads: their warnings would pile up run after run.
    (void)Messages::TakeUnclaimed();
    return 0;
}
