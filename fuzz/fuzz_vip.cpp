// Fuzz target: Vip files (.vip), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "scene/Vip.h"

KV_FUZZ_OBJECT(Vip, "input.vip")
