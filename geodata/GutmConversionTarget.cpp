// The GUTM side of a conversion.
#include "geodata/GutmConversionTarget.h"

#include "geodata/Gutm.h"

int GutmConversionTarget::TargetColumns() const { return gutm.Grid().cols; }

int GutmConversionTarget::TargetRows() const { return gutm.Grid().rows; }

float GutmConversionTarget::TargetCellSize() const { return gutm.Grid().cellSize; }

// Comparing sizes as well as presence makes this false once the counts change without a matching
// allocation, which keeps HeightRow from handing out a row beyond the array.
bool GutmConversionTarget::HasHeightArrays() const {
    const GutmGrid& grid = gutm.Grid();
    return grid.HasHeights() && grid.heights.size() == size_t(grid.cols) * grid.rows;
}

// The counts go in first because AllocateArrays sizes the arrays from them; they stay changed even
// when it answers 1.
int GutmConversionTarget::AllocateHeightArrays(int columns, int rows) {
    GutmGrid& grid = gutm.Grid();
    grid.cols = columns;
    grid.rows = rows;
    return gutm.AllocateArrays();
}

float* GutmConversionTarget::HeightRow(int row) {
    GutmGrid& grid = gutm.Grid();
    if (row < 0 || row >= grid.rows || !HasHeightArrays()) return nullptr;
    return &grid.heights[size_t(row) * grid.cols];
}

// Leaves z untouched when it answers false. The value comes from the GeoRef, which TakeConversion
// replaces, so ask before that call.
bool GutmConversionTarget::CenterZ(double* z) const {
    if (!gutm.CenterGiven()) return false;
    double geoRef[3];
    gutm.GetGeoRef(geoRef);
    *z = geoRef[2];
    return true;
}

void GutmConversionTarget::TakeConversion(int columns, int rows, float cellSize, float lowest, float highest,
                                          const double geoRef[3]) {
    GutmGrid& grid = gutm.Grid();
    grid.cols = columns;
    grid.rows = rows;
    grid.cellSize = cellSize;
    grid.minHeight = lowest;
    grid.maxHeight = highest;
    gutm.SetGeoRef(geoRef);
}
