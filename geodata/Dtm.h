// Dtm: a terrain grid read straight from a USGS Digital Elevation Model in
// the ASCII exchange format ("dem").  Drawn as smooth-shaded white triangle
// strips, one drawing unit per grid step: coarser while the view moves, ten
// rows a tick while it rests.
#ifndef KV_GEODATA_DTM_H
#define KV_GEODATA_DTM_H

#include "geodata/DtmGrid.h"
#include "scene/Object.h"

class Dtm : public Object {
public:
    Dtm();
    ~Dtm() override;

    // The registry's factory.
    static Object* Create();

    // Reads the DEM (no keyword header); 0 or 1.
    int Load(FILE* stream) override;
    const ObjectTypeRecord* GetTypeRecord() override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // progressRow := 0, progress := 0.
    void RestartDraw() override;

    const DtmGrid& Grid() const { return grid; }
    int ProgressRow() const { return progressRow; }

private:
    // One triangle strip between rows r and r + step.
    void DrawStrip(int r, int step);

    int progressRow = 0;
    DtmGrid grid;
};

#endif
