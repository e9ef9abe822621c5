// Fuzz target: ProximityHighlighter files (.proximity), read as the scene reads them.
#include "fuzz/FuzzTarget.h"
#include "scene/ProximityHighlighter.h"

KV_FUZZ_OBJECT(ProximityHighlighter, "input.proximity")
