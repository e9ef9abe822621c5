// Fuzz target: Points files (.point), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/Points.h"

KV_FUZZ_PATH_READER(Points::ReadFromPath, "input.point")
