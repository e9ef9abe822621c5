// Fuzz target: LatTexture descriptions (.lat).
#include "fuzz/FuzzTarget.h"
#include "textures/LatTexture.h"

KV_FUZZ_PATH_READER(LatTexture::ReadDescriptionFile, "input.lat")
