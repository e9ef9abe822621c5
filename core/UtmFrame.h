// UtmFrame: the standard UTM zoning as plain values, for every layer that
// places files in a UTM frame: the zone of a longitude, floor((longitude +
// 180) / 6) + 1 (the zone GIS tools name; the scene's PROJECT AUTO objects
// keep their own choice), and a zone's PROJ definition and name.  A zone is
// signed: negative for the southern hemisphere's grid (10,000 km false
// northing).
#ifndef KV_CORE_UTMFRAME_H
#define KV_CORE_UTMFRAME_H

#include <string>

namespace UtmFrame {

// 1 .. 60; 0 for a longitude that is not finite.  Longitudes past the date
// line name the same places; 180 is zone 60's eastern edge.
int StandardZone(double longitude);
// "+proj=utm +zone=10 +datum=WGS84 ..." (with +south for a negative zone);
// "" for zone 0.
std::string Definition(int zone);
// "UTM zone 10", "UTM zone 33 (south)".
std::string Name(int zone);
// The northing shift that brings a grid of zone from (signed) into zone to
// (signed) of the same number: 10,000 km between hemispheres, else 0.
double NorthingShift(int from, int to);

}  // namespace UtmFrame

#endif
