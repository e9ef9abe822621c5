// Fuzz target: DataTriangles files (.gdt), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/DataTriangles.h"

KV_FUZZ_OBJECT(DataTriangles, "input.gdt")
