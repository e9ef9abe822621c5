// UtmZoneTable: the standard UTM spec of each zone 1 .. 60, and the zone
// chosen for a longitude: zone k covers its central meridian (6k - 183) up to
// the next zone's meridian.
#ifndef KV_POSE_UTMZONETABLE_H
#define KV_POSE_UTMZONETABLE_H

class ProjectionSpec;

// The zones' projections count northings from the equator, a southern
// zone's grid from this far south of it: a southern grid moves north by this
// much into the zones' frame.
const double UtmSouthFalseNorthing = 10000000.0;

// Entry k is PROJECTION.UTM.ZONE<k>; entry 0 stays null.
extern ProjectionSpec* UtmZoneTable[61];

// The zone index floor((longitude + 183) / 6); outside 1 .. 60 the
// longitude is first brought into -180 .. 180 and index 0 (-180 to -177)
// raised to zone 1; 0 for a longitude that is not finite.
int UtmZoneIndexForLongitude(double longitude);
// The table entry for a longitude (null for a non-finite longitude or before
// CreateStandardProjections).
ProjectionSpec* UtmZoneForLongitude(double longitude);

#endif
