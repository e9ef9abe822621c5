// ColourCodeTable and ColourCode: the colour letters of the point, line and
// triangle data sets.  A letter names one of twelve fixed RGB triples; any
// character that is not one of the upper-case letters takes the pale blue
// of index 5.
#ifndef KV_GEODATA_COLOURCODE_H
#define KV_GEODATA_COLOURCODE_H

constexpr int ColourCodeCount = 12;

// Twelve RGB triples, 0 to 1, indexed by ColourCode.
extern const float ColourCodeTable[ColourCodeCount][3];

// The table index of a colour letter: R G B Y M give 0-4, A C D E K W give
// 6-11, any other character 5.
int ColourCode(char letter);

#endif
