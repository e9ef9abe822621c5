// GutmConversionTarget: lets a conversion method fill a GUTM's node arrays.
// A GUTM's PROJECT line builds one around itself and hands it to
// ConversionMethod::Convert together with the loaded ConversionGrid.
#ifndef KV_GEODATA_GUTMCONVERSIONTARGET_H
#define KV_GEODATA_GUTMCONVERSIONTARGET_H

#include "geodata/ConversionMethod.h"

class Gutm;

class GutmConversionTarget : public ConversionTarget {
public:
    explicit GutmConversionTarget(Gutm& gutm) : gutm(gutm) {}

    int TargetColumns() const override;
    int TargetRows() const override;
    float TargetCellSize() const override;
    bool HasHeightArrays() const override;
    // Sets the grid's counts and runs Gutm::AllocateArrays.
    int AllocateHeightArrays(int columns, int rows) override;
    float* HeightRow(int row) override;
    // The z of the PROJECT line's CENTER point (the GeoRef z it set).
    bool CenterZ(double* z) const override;
    // Counts, cell size, height range and GeoRef into the GUTM.
    void TakeConversion(int columns, int rows, float cellSize, float lowest, float highest,
                        const double geoRef[3]) override;

private:
    Gutm& gutm;
};

#endif
