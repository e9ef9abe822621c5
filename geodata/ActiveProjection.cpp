// The one active projection.
#include "geodata/ActiveProjection.h"

ProjectionSpec* ActiveProjection = nullptr;
