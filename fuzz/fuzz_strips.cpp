// Fuzz target: Triangles files (.strip), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "geodata/Triangles.h"

KV_FUZZ_PATH_READER(Triangles::ReadFromPath, "input.strip")
