// The one active projection.
#include "scene/ActiveProjection.h"

ProjectionSpec* ActiveProjection = nullptr;
