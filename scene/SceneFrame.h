// SceneFrame: the scene's one frame as the readers of other coordinate
// systems see it.  The frame is the scene's projection; these turn it into
// plain values (a PROJ definition for GDAL's warper, a readable name), pick
// the standard UTM zone of a place for a file that opens into an empty
// scene, and write the status line's position in the frame's own terms
// (zone, hemisphere, the zone's own northing, latitude and longitude).
#ifndef KV_SCENE_SCENEFRAME_H
#define KV_SCENE_SCENEFRAME_H

#include <string>

class ProjectionSpec;

namespace SceneFrame {

// The frame as a PROJ definition; "" for none, or for a projection GDAL
// cannot be given (identity).  A northern UTM spec's definition is the
// zone's northern one, which also holds the southern hemisphere, at
// negative northings: one transform for both.
std::string Definition(const ProjectionSpec* spec);
// "UTM zone 10", "UTM zone 33 (south)", "Mercator ...", or the spec's name.
std::string Name(const ProjectionSpec* spec);
// The standard zone of a longitude, floor((longitude + 180) / 6) + 1, as
// the scene's zone specs hold it (its northern spec); null when the
// longitude is not finite.  Builds the standard projections.
ProjectionSpec* StandardZone(double longitude);
// The UTM zone of spec (1 .. 60, negative for a southern spec); 0 when it
// is not a UTM projection.
int UtmZoneOf(const ProjectionSpec* spec);
// How far north a grid of UTM zone |zone| in the hemisphere given (south
// true: 10,000 km false northing) moves to lie in spec, when spec is that
// zone's UTM (either hemisphere); false when spec is another frame.
bool ShiftIntoZone(const ProjectionSpec* spec, int zone, bool south, double& northingShift);

// The status line's position of the scene point x, y, z (projected
// coordinates, the origin added): without a frame "x, y, z"; in a UTM
// frame "UTM 10N 426858.00 E 5427937.52 N, -12.50 m (49.000000 N,
// 124.000000 W)", the northing the zone's own in its hemisphere (10,000 km
// false northing in the south); in another frame its eastings and
// northings with latitude and longitude.
// The northing of the scene point x, y (projected, the origin added) as the
// status line gives it: in a UTM frame the zone's own in the point's
// hemisphere (a northern spec holds the south at negative northings, shown
// with the 10,000 km false northing); y itself in any other frame.  south,
// when given, says whether the point is in the southern hemisphere.
double ShownNorthing(ProjectionSpec* spec, double x, double y, bool* south = nullptr);

std::string PositionText(ProjectionSpec* spec, double x, double y, double z);

}  // namespace SceneFrame

#endif
