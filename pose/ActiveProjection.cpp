// The one active projection.
#include "pose/ActiveProjection.h"

ProjectionSpec* ActiveProjection = nullptr;
