// Fuzz target: ruler post files (.ruler), as a saved scene holds them.
#include "fuzz/FuzzTarget.h"
#include "scene/RulerPost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RulerPost post;
    FuzzRead(post, data, size, "input.ruler");
    double extent[6];
    post.GetExtent(extent);
    return 0;
}
