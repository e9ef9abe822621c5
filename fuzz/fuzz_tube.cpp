// Fuzz target: Tube files (.tube), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/Tube.h"

KV_FUZZ_PATH_READER(Tube::ReadFromPath, "input.tube")
