// Fuzz target: DataLines files (.gdl), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/DataLines.h"

KV_FUZZ_OBJECT(DataLines, "input.gdl")
