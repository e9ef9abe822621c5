// GutmLodGl: the OpenGL side of the GUTM level-of-detail drawing.  It draws
// the strips that GutmLod chooses as smooth-shaded triangle strips with the
// precomputed normals, skipping holes, and (with alternate data) colours each
// node by its datum.
#ifndef KV_GEODATA_GUTMLODGL_H
#define KV_GEODATA_GUTMLODGL_H

#include <cstdint>
#include <functional>

#include "geodata/GutmLod.h"

class GutmGrid;

class GutmGlStrips : public GutmStripSink {
public:
    // colourOf gives the colour of a datum; used only when the grid carries
    // alternate data.
    using ColourOf = std::function<void(float value, uint8_t rgba[4])>;
    GutmGlStrips(const GutmGrid& grid, ColourOf colourOf = nullptr);

    // Strips between row and row + step (the last row at most) over columns
    // [c0, c1) at step; nodes not above 0 are holes and emit nothing.
    void DrawStrip(int row, int c0, int c1, int step) override;

    int64_t VertexCount() const { return vertices; }

private:
    const GutmGrid& grid;
    ColourOf colourOf;
    int64_t vertices = 0;
};

#endif
