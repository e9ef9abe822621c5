// Fuzz target: CoordinateGrid files (.cga), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/CoordinateGrid.h"

KV_FUZZ_PATH_READER(CoordinateGrid::ReadFromPath, "input.cga")
