/*
 * Turns a colour letter into a row of a fixed RGB table. The index is the only link between the
 * two, so the cases and the rows must keep the same order: 'K' gives 10, the row of three zeros.
 */
#include "geodata/ColourCode.h"

const float ColourCodeTable[ColourCodeCount][3] = {
    {1.0f, 0.2f, 0.2f},  // R
    {0.2f, 0.8f, 0.2f},  // G
    {0.3f, 0.3f, 1.0f},  // B
    {0.9f, 1.0f, 0.0f},  // Y
    {0.7f, 0.1f, 0.7f},  // M
    {0.8f, 0.8f, 1.0f},  // anything else
    {0.8f, 0.6f, 0.2f},  // A
    {0.2f, 0.9f, 0.9f},  // C
    {0.1f, 0.5f, 0.1f},  // D
    {0.6f, 0.6f, 0.6f},  // E
    {0.0f, 0.0f, 0.0f},  // K
    {1.0f, 1.0f, 1.0f},  // W
};

int ColourCode(char letter) {
    switch (letter) {
        case 'R': return 0;
        case 'G': return 1;
        case 'B': return 2;
        case 'Y': return 3;
        case 'M': return 4;
        case 'A': return 6;
        case 'C': return 7;
        case 'D': return 8;
        case 'E': return 9;
        case 'K': return 10;
        case 'W': return 11;
        default: return 5;
    }
}
