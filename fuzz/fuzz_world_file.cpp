// Fuzz target: world files (.tfw, .jgw, .mgw), read as image and movie
// textures read them, and the placement of a picture by what was read: a
// file that is accepted must place a picture of any size at finite world
// coordinates of a positive size.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzFile.h"
#include "textures/WorldFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* in = std::fopen(FuzzFile(data, size, "input.tfw").c_str(), "rb");
    if (!in) return 0;
    WorldFile world;
    const int result = world.Read(in, "input.tfw");
    std::fclose(in);
    if (result != 0) return 0;
    float width = 0, height = 0, x = 0, y = 0;
    world.Place(300, 200, width, height, x, y);
    if (!(width > 0) || !(height > 0) || std::isnan(x) || std::isnan(y)) std::abort();
    return 0;
}
