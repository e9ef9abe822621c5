// GutmLodGl: the OpenGL side of the GUTM level-of-detail drawing.  It draws
// the strips that GutmLod chooses as smooth-shaded triangle strips with
// normals derived from the heights, skipping holes, and (with alternate
// data) colours each node by its datum.  Each strip's vertices are gathered into client arrays
// and drawn with one glDrawArrays, which the software renderer handles far
// faster than a call per vertex.
#ifndef KV_GEODATA_GUTMLODGL_H
#define KV_GEODATA_GUTMLODGL_H

#include <cstdint>
#include <functional>
#include <vector>

#include "geodata/GutmLod.h"

class GutmGrid;

class GutmGlStrips : public GutmStripSink {
public:
    // colourOf gives the colour of a datum; used only when the grid carries
    // alternate data.
    using ColourOf = std::function<void(float value, uint8_t rgba[4])>;
    GutmGlStrips(const GutmGrid& grid, ColourOf colourOf = nullptr);
    // Leaves the client arrays disabled again.
    ~GutmGlStrips() override;

    // Strips between row and row + step (the last row at most) over columns
    // [c0, c1) at step, ending on the grid's last column when c1 is the
    // grid's width; nodes not above 0 are holes and emit nothing.
    void DrawStrip(int row, int c0, int c1, int step) override;

    int64_t VertexCount() const { return vertices; }

private:
    void Flush();

    const GutmGrid& grid;
    ColourOf colourOf;
    bool colours;
    bool arraysOn = false;
    std::vector<float> positions;  // 3 per vertex
    std::vector<int16_t> normals;  // 3 per vertex
    std::vector<uint8_t> rgba;     // 4 per vertex, with alternate data
    int64_t vertices = 0;
};

#endif
