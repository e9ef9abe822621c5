// Fuzz target: Grid descriptions (.grid).
#include "fuzz/FuzzTarget.h"
#include "textures/Grid.h"

KV_FUZZ_PATH_READER(Grid::ReadDescriptionFile, "input.grid")
