// GutmLodGl: the OpenGL side of the GUTM level-of-detail drawing.  It draws
// the strips that GutmLod chooses as smooth-shaded triangle strips with
// normals derived from the heights, skipping holes, and (with alternate
// data) colours each node by its datum.  Each strip's vertices are gathered into client arrays
// and drawn with one glDrawArrays, which the software renderer handles far
// faster than a call per vertex.
#ifndef KV_GEODATA_GUTMLODGL_H
#define KV_GEODATA_GUTMLODGL_H

#include <array>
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
    // The normals of one grid row, each derived once while strips share the
    // row: a row ends one strip and begins the next, so every normal drawn
    // would otherwise be derived twice.
    struct RowNormals {
        int row = -1;
        std::vector<std::array<int16_t, 3>> normal;  // by column
        std::vector<uint32_t> stamp;  // by column: derived while current
        uint32_t current = 0;
    };

    void Flush();
    // The kept row for row, or the slot other than keep started over for it.
    RowNormals& RowSlot(int row, const RowNormals* keep);
    // Normal of node (slot's row, c), derived on its first use.
    const std::array<int16_t, 3>& NormalIn(RowNormals& slot, int c);

    const GutmGrid& grid;
    ColourOf colourOf;
    bool colours;
    bool arraysOn = false;
    std::vector<float> positions;  // 3 per vertex
    std::vector<int16_t> normals;  // 3 per vertex
    std::vector<uint8_t> rgba;     // 4 per vertex, with alternate data
    RowNormals rowNormals[2];
    int64_t vertices = 0;
};

#endif
