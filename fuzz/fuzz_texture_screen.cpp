// Fuzz target: TextureScreen files (.screen), read with a GL context current.
#include "fuzz/FuzzGl.h"
#include "fuzz/FuzzTarget.h"
#include "scene/TextureScreen.h"

KV_FUZZ_PATH_READER_IF(HaveFuzzGl, TextureScreen::ReadFile, "input.screen")
