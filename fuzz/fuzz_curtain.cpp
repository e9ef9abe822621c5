// Fuzz target: Curtain files (.ctn), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/Curtain.h"

KV_FUZZ_PATH_READER(Curtain::ReadFromPath, "input.ctn")
