// Fuzz target: ruler post files (.ruler), as a saved scene holds them.
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "scene/RulerPost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RulerPost post;
    if (post.SetFilePath(FuzzFile(data, size, "input.ruler").c_str()) == 0) post.Read();
    double extent[6];
    post.GetExtent(extent);
    return 0;
}
