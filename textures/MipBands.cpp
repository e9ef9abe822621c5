// Bands of a texture's top levels; see MipBands.h.
#include "textures/MipBands.h"

#include <cstddef>
#include <cstring>

namespace MipBands {

void ClearBandEdges(uint8_t* band, int width, int firstRow, int rows, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < rows; ++y) {
        uint8_t* line = band + y * row;
        // The row's place in the level is firstRow + y, so a band clears a whole row only when it
        // holds row 0 or row height - 1.
        if (firstRow + y == 0 || firstRow + y == height - 1) {
            std::memset(line, 0, row);
            continue;
        }
        std::memset(line, 0, 4);
        std::memset(line + row - 4, 0, 4);
    }
}

void ClearEdges(uint8_t* level, int width, int height) { ClearBandEdges(level, width, 0, height, height); }

void NextRows(int first, int count, int height, int& nextFirst, int& nextCount) {
    nextFirst = height >= 2 ? first / 2 : 0;
    // Halving needs an even first and count: rows 6 to 9 (6, 4) give 3, 2. A level one row high
    // has no pair, so it stays 0, 1.
    nextCount = height >= 2 ? count / 2 : 1;
}

}  // namespace MipBands
