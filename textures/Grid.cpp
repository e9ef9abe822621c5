// Grid textures: the GRID 1.0 reader and writer and the tile drawn texel by
// texel.
#include "textures/Grid.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "core/KeywordTable.h"
#include "core/Messages.h"

namespace {

// The word table and the enum are both expanded from this one list, so a word's index in Keywords
// equals its K_ constant. A keyword added here enters both in step, but still needs its case in
// ReadKeyword.
#define GRID_KEYWORDS(ROW)         \
    ROW(K_IMAGE, "IMAGE")          \
    ROW(K_MAINGRID, "MAINGRID")    \
    ROW(K_SUBGRID, "SUBGRID")      \
    ROW(K_WIDTH, "WIDTH")          \
    ROW(K_HEIGHT, "HEIGHT")        \
    ROW(K_HSIZE, "HSIZE")          \
    ROW(K_VSIZE, "VSIZE")          \
    ROW(K_LINEWIDTH, "LINEWIDTH")  \
    ROW(K_COLOR, "COLOR")          \
    ROW(K_HDIVS, "HDIVS")          \
    ROW(K_VDIVS, "VDIVS")

// The closing nullptr marks the end, since SetKeywords is handed no count.
const char* const Keywords[] = {GRID_KEYWORDS(KV_KEYWORD_WORD) nullptr};

enum Keyword { GRID_KEYWORDS(KV_KEYWORD_NAME) };

// Red, green, blue, alpha in bytes; Save writes these as 0.30 0.30 0.90 0.70.
const uint8_t MainGridColour[4] = {76, 76, 229, 178};

// The message goes in as an argument, not as the format, so a percent sign in it would print as it
// stands.
void Refuse(const char* message) { Messages::RefusePrinted("%s\n", message); }
   
   }  // namespace
   
   Grid::Grid() : TileTexture(GL_NEAREST, true) {
       kind = TEXTURE_GRID;
    SetFileType("GRID", 1, 0);
    SetKeywords(Keywords);
    // Inside a constructor this virtual call resolves to Grid's own version. The members are
    // initialised by now, so its FreeSubgrids finds only null slots.
    CreateDefault();
}

Grid::~Grid() { FreeSubgrids(); }

// The grid keeps ownership: the pointer dies with the next FreeSubgrids, which Load, Destroy and
// CreateDefault reach.
const Subgrid* Grid::GetSubgrid(int i) const { return i >= 0 && i < subgridCount ? subgrids[i].get() : nullptr; }

// Keeps the rule the other methods index by: slots below subgridCount hold a subgrid, the rest are
// null.
void Grid::FreeSubgrids() {
    for (auto& s : subgrids) s.reset();
    subgridCount = 0;
}

void Grid::CreateDefault() {
    imageWidth = imageHeight = kDefaultTexels;
    FreeTexels();
    worldWidth = worldHeight = 100;
    // Red 0 as always; a light, opaque rest, so a draped surface stays seen.
    background[0] = 0;
    background[1] = background[2] = 230;
    background[3] = 255;
    mainGrid = Subgrid();
    // Render takes no divisions from the main grid; these replace Subgrid's 10 by 10 in what Print
    // shows.
    mainGrid.hdivs = mainGrid.vdivs = 1;
    mainGrid.lineWidth = 10;
    std::memcpy(mainGrid.colour, MainGridColour, 4);
    FreeSubgrids();
}

// The background and mainGrid keep their values, so after the Destroy in Load a colour or line
// width the description leaves out stays as it was.
void Grid::Destroy() {
    FreeTexels();
    textureWidth = textureHeight = imageWidth = imageHeight = 0;
    FreeSubgrids();
    RenewTextureName();
}

bool Grid::AppendSubgrid() {
    if (subgridCount >= kMaxSubgrids) {
        Messages::RefusePrinted("maximum of %d subgrids can be specified!\n", kMaxSubgrids);
        return false;
    }
    // The nothrow form answers null when memory runs out, which the test below turns into a
    // refusal. The count rises only after that test, so no counted slot is null.
    subgrids[subgridCount].reset(new (std::nothrow) Subgrid());
    if (!subgrids[subgridCount]) {
        Refuse("Out of memory allocating subgrid!");
        return false;
    }
    ++subgridCount;
    return true;
}

// ---- the description -----------------------------------------------------

int Grid::ReadDescriptionFile(const char* path) {
    Grid grid;
    if (grid.SetFilePath(path) != 0) return 1;
    return grid.Load();
}

int Grid::Load() {
    if (OpenForLoad(nullptr) != 0) return 1;
    // Comes after the open, so a file that cannot be opened returns before the present description
    // is dropped.
    Destroy();
    // Lives outside the lambda, which holds it by reference, so a section lasts from line to line.
    // Starting at Image lets width, height and color stand before any section word.
    Section section = Section::Image;
    int status = ReadKeywordLines("grid", [&](int k, int& i) { return ReadKeyword(k, i, section); });
    CloseInput();
    DefaultUnsetSize();
    // An error may come after some subgrids were stored; this drops the half-read ones and leaves
    // the sizes at 0.
    if (status != 0) Destroy();
    return status;
}

int Grid::ReadKeyword(int k, int& i, Section& section) {
    // Section::Subgrid is set only after AppendSubgrid succeeded, so subgridCount is at least 1
    // here and the index is valid. In the image section current is null.
    Subgrid* current = section == Section::MainGrid ? &mainGrid
                       : section == Section::Subgrid ? subgrids[subgridCount - 1].get()
                                                     : nullptr;
    switch (k) {
    case K_IMAGE:
        section = Section::Image;
        return 0;
    case K_MAINGRID:
        section = Section::MainGrid;
        return 0;
    case K_SUBGRID:
        if (!AppendSubgrid()) return 1;
        section = Section::Subgrid;
        return 0;
    case K_WIDTH: case K_HEIGHT: {
        if (section != Section::Image) {
            Refuse("width and height only specified for image!");
            return 1;
        }
        return ReadTexelSide(i, k == K_WIDTH) ? 0 : 1;
    }
    case K_HSIZE: case K_VSIZE: {
        if (section != Section::MainGrid) {
            Refuse("hsize and vsize only specified for main grid!");
            return 1;
        }
        return ReadWorldSide(i, k == K_HSIZE) ? 0 : 1;
    }
    case K_LINEWIDTH: {
        if (!current) {
            Refuse("linewidth and color only specified for a grid!");
            return 1;
        }
        int value = NextInt(i);
        // 0 is allowed and draws nothing, as the band methods return on a thickness below 1.
        if (value < 0 || value > kMaxTexels) {
            Messages::RefusePrinted("linewidth %d must lie between 0 and %d texels!\n", value, kMaxTexels);
            return 1;
        }
        current->lineWidth = value;
        return 0;
    }
    case K_COLOR:
        // In the image section, where current is null, the same keyword sets the background.
        NextColor(current ? current->colour : background, i);
        return 0;
    case K_HDIVS: case K_VDIVS: {
        if (section != Section::Subgrid) {
            Refuse("hdivs and vdivs only specified for a subgrid!");
            return 1;
        }
        int value = NextInt(i);
        // The lower bound keeps Render from dividing by zero; 1 is valid and gives no line in that
        // direction.
        if (value < 1 || value > kMaxDivisions) {
            Messages::RefusePrinted("hdivs and vdivs must lie between 1 and %d!\n", kMaxDivisions);
            return 1;
        }
        (k == K_HDIVS ? current->hdivs : current->vdivs) = value;
        return 0;
    }
    default:
        return 0;
    }
}

int Grid::Save(const char* path) {
    if (OpenForSave(path) != 0) return 1;
    FILE* out = GetOutput();
    auto colour = [out](const uint8_t c[4]) {
        // Two decimals are coarser than a byte's step of 1/255, so neighbouring values can be
        // written alike: 178 and 179 both give 0.70.
        std::fprintf(out, "color %5.2f %5.2f %5.2f %5.2f\n", c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
    };
    std::fprintf(out, "begin grid 1.0\n\nimage\n");
    // Render stores the size it drew at in these members, so after a Build that size is written.
    std::fprintf(out, "width %d\nheight %d\n", imageWidth, imageHeight);
    colour(background);
    std::fprintf(out, "\nmaingrid\nhsize %f\nvsize %f\n", worldWidth, worldHeight);
    std::fprintf(out, "linewidth %d\n", mainGrid.lineWidth);
    colour(mainGrid.colour);
    // File order is kept because it decides which subgrid lies on top when drawn.
    for (int n = 0; n < subgridCount; ++n) {
        const Subgrid& s = *subgrids[n];
        std::fprintf(out, "\nsubgrid\nhdivs %d\nvdivs %d\nlinewidth %d\n", s.hdivs, s.vdivs, s.lineWidth);
        colour(s.colour);
    }
    // The stream's error flag is sticky, so this one test covers every fprintf above.
    if (std::ferror(out)) {
        CloseOutput(false);
        return 1;
    }
    return CloseOutput(true);
}

int Grid::LoadOrCreateDefault() { return LoadFileOrDefault("default.grid", "Creating default grid"); }

void Grid::Print() {
    auto colour = [](const uint8_t c[4]) {
        // Without int() the stream would print each uint8_t as a character.
        std::cout << "[" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ", " << int(c[3]) << "]";
    };
    auto grid = [&colour](const Subgrid& s) {
        std::cout << "divisions: [" << s.hdivs << ", " << s.vdivs << "] linewidth: " << s.lineWidth << " color: ";
        colour(s.colour);
        std::cout << "\n";
    };
    std::cout << "Grid Texture\n";
    std::cout << "image dimensions: [" << imageHeight << ", " << imageWidth << "] ";
    std::cout << "texture dimensions: [" << textureHeight << ", " << textureWidth << "] ";
    std::cout << "size: [" << worldHeight << ", " << worldWidth << "] ";
    std::cout << "background color: ";
    colour(background);
    std::cout << "\nmain grid\n";
    grid(mainGrid);
    for (int n = 0; n < subgridCount; ++n) {
        std::cout << "subgrid " << n << "\n";
        grid(*subgrids[n]);
    }
    std::cout.flush();
}

// ---- the tile ------------------------------------------------------------

void Grid::Build() {
    textureWidth = imageWidth;
    textureHeight = imageHeight;
    // Must precede Render, which draws at the sizes this call settles.
    FitToContext(textureWidth, textureHeight, false);
    Render(textureWidth, textureHeight);
    Upload();
}

void Grid::Render(int width, int height) {
    // Set before AllocateTexels, which takes no arguments; Fill and the bands also index by these
    // members.
    imageWidth = width;
    imageHeight = height;
    if (!AllocateTexels()) {
        Refuse("Out of memory allocating image for grid texture!");
        return;
    }
    Fill(background);
    // From the last subgrid to the first, so the first of the file is on top.
    for (int n = subgridCount - 1; n >= 0; --n) {
        const Subgrid& s = *subgrids[n];
        // Shifts each line back to centre it on its division. With 512 rows, 10 divisions and line
        // width 5, the first line starts at 51.2 - 2 = 49.2 and covers rows 49 to 53.
        const int half = s.lineWidth / 2;
        // Kept fractional so that rounding errors do not add up: 9 steps of 51.2 reach 460.8,
        // where whole steps of 51 would reach 459.
        const float rowStep = static_cast<float>(imageHeight) / s.vdivs;
        // Starts at 1 and stops short of vdivs, as the tile's edges belong to the border: 10
        // divisions give 9 lines.
        for (int k = 1; k < s.vdivs; ++k) HorizontalBand(k * rowStep - half, s.lineWidth, s.colour);
        const float colStep = static_cast<float>(imageWidth) / s.hdivs;
        for (int k = 1; k < s.hdivs; ++k) VerticalBand(k * colStep - half, s.lineWidth, s.colour);
    }
    // The border, on top; the bands of opposite edges meet when the tile
    // repeats and form one line of the full width.
    const int w = mainGrid.lineWidth, half = w / 2, rest = w - half;
    // An odd width puts the extra texel on this side: width 5 on 512 rows paints rows 0 to 2 here
    // and 510 to 511 below. Width 1 leaves the far edge a thickness of 0, which draws nothing.
    HorizontalBand(0, rest, mainGrid.colour);
    HorizontalBand(static_cast<float>(imageHeight - half), half, mainGrid.colour);
    VerticalBand(0, rest, mainGrid.colour);
    VerticalBand(static_cast<float>(imageWidth - half), half, mainGrid.colour);
}

void Grid::Fill(const uint8_t colour[4]) {
    uint8_t* t = texels.get();
    // The cast comes before the product, so the texel count is not computed in int.
    for (size_t n = 0, count = static_cast<size_t>(imageWidth) * imageHeight; n < count; ++n, t += 4)
        std::memcpy(t, colour, 4);
}

void Grid::HorizontalBand(float y, int thickness, const uint8_t colour[4]) {
    const int row = static_cast<int>(y + 0.5f);
    if (row < 0 || row >= imageHeight || thickness < 1) return;
    // Only the first row is painted texel by texel; the rows after it are copied from it whole, up
    // to the tile's last row.
    uint8_t* first = texels.get() + static_cast<size_t>(row) * imageWidth * 4;
    for (int x = 0; x < imageWidth; ++x) std::memcpy(first + static_cast<size_t>(x) * 4, colour, 4);
    for (int r = row + 1; r < row + thickness && r < imageHeight; ++r)
        std::memcpy(texels.get() + static_cast<size_t>(r) * imageWidth * 4, first, static_cast<size_t>(imageWidth) * 4);
}

void Grid::VerticalBand(float x, int thickness, const uint8_t colour[4]) {
    const int col = static_cast<int>(x + 0.5f);
    if (col < 0 || col >= imageWidth || thickness < 1) return;
    for (int y = 0; y < imageHeight; ++y) {
        uint8_t* row = texels.get() + static_cast<size_t>(y) * imageWidth * 4;
        // Stopping at imageWidth matters: rows lie end to end in the buffer, so a band running
        // past the right edge would colour the start of the next row.
        for (int c = col; c < col + thickness && c < imageWidth; ++c) std::memcpy(row + static_cast<size_t>(c) * 4, colour, 4);
    }
}
