// The zone table and the zone choice by longitude.
#include "pose/UtmZoneTable.h"
#include <cmath>

ProjectionSpec* UtmZoneTable[61] = {nullptr};

int UtmZoneIndexForLongitude(double longitude) {
    if (!std::isfinite(longitude)) return 0;
    double raw = std::floor((longitude + 183.0) / 6.0);
    if (raw >= 1 && raw <= 60) return static_cast<int>(raw);
    // Longitudes given past the date line name the same places; -180 to
    // -177 lies west of zone 1's meridian but belongs to zone 1.
    longitude = std::remainder(longitude, 360.0);  // -180 .. 180
    int index = static_cast<int>(std::floor((longitude + 183.0) / 6.0));
    if (index < 1) index = 1;
    if (index > 60) index = 60;
    return index;
}

ProjectionSpec* UtmZoneForLongitude(double longitude) {
    int index = UtmZoneIndexForLongitude(longitude);
    return index ? UtmZoneTable[index] : nullptr;
}
