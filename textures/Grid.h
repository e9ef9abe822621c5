// Grid: a texture drawn from a GRID 1.0 description: a tile of hsize x vsize
// world units with a border line (the main grid) and up to ten sets of
// evenly spaced finer lines (subgrids), each with its divisions, line width
// and colour.  Tiled over a surface, the borders form a coarse grid with the
// tile's spacing and the subgrids divide each tile.  The tile is drawn into
// the texel buffer on the CPU, so its texels are exact.
#ifndef KV_TEXTURES_GRID_H
#define KV_TEXTURES_GRID_H

#include <cstdint>
#include <memory>
#include "textures/TileTexture.h"

// One set of lines; the main grid uses only its lineWidth and colour.
struct Subgrid {
    int32_t hdivs = 10;
    int32_t vdivs = 10;
    int32_t lineWidth = 5;
    uint8_t colour[4] = {51, 51, 178, 178};
};

class Grid : public TileTexture {
public:
    static constexpr int kMaxSubgrids = 10;
    // Divisions a subgrid may have.
    static constexpr int kMaxDivisions = 1024;

    // The default description: border lines only.
    Grid();
    ~Grid() override;

    // Reads the description; 0, or 1 after the message of the first error
    // (the texture is then empty and the program goes on).
    int Load() override;
    int LoadOrCreateDefault() override;
    // Writes the description (lower-case keywords); 0 on success.
    int Save(const char* path) override;
    // Draws the tile at the size the current context accepts and uploads it.
    void Build() override;
    void Destroy() override;
    void CreateDefault() override;
    void Print() override;

    // Reads the description file at path into a fresh texture and answers
    // Load's status; the entry point for feeding the reader arbitrary files.
    static int ReadDescriptionFile(const char* path);

    // Draws the tile at width x height texels into the texel buffer (no
    // OpenGL involved).
    void Render(int width, int height);

    const Subgrid& GetMainGrid() const { return mainGrid; }
    int GetSubgridCount() const { return subgridCount; }
    const Subgrid* GetSubgrid(int i) const;

private:
    enum class Section { Image, MainGrid, Subgrid };

    // Acts on keyword k, consuming its numbers from field i on; 0 to go on,
    // 1 after the message of a refused description.
    int ReadKeyword(int k, int& i, Section& section);
    bool AppendSubgrid();
    void FreeSubgrids();

    void Fill(const uint8_t colour[4]);
    void HorizontalBand(float y, int thickness, const uint8_t colour[4]);
    void VerticalBand(float x, int thickness, const uint8_t colour[4]);

    Subgrid mainGrid;
    int32_t subgridCount = 0;
    std::unique_ptr<Subgrid> subgrids[kMaxSubgrids];
};

#endif
