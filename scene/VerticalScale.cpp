// The shared vertical scale; see VerticalScale.h.
#include "scene/VerticalScale.h"

float VerticalScale = 1.0f;
