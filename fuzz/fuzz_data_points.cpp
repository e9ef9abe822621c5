// Fuzz target: DataPoints files (.gdp), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/DataPoints.h"

KV_FUZZ_OBJECT(DataPoints, "input.gdp")
