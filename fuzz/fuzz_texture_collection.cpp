// Fuzz target: TextureCollection files (.img), read with a GL context current.
#include "fuzz/FuzzGl.h"
#include "fuzz/FuzzTarget.h"
#include "scene/TextureCollection.h"

KV_FUZZ_PATH_READER_IF(HaveFuzzGl, TextureCollection::ReadFile, "input.img")
