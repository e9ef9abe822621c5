// Fuzz target: AveragingOverview files (.avov), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "scene/AveragingOverview.h"

KV_FUZZ_OBJECT(AveragingOverview, "input.avov")
