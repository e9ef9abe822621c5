// Fuzz target: Vector files (.vector), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "scene/Vector.h"

KV_FUZZ_OBJECT(Vector, "input.vector")
