// The scene's frame as plain values; see SceneFrame.h.
#include "scene/SceneFrame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/UtmFrame.h"
#include "pose/ActiveProjection.h"
#include "pose/MapProjection.h"
#include "pose/ProjectionSpec.h"
#include "pose/UtmZoneTable.h"

namespace {

std::string Number(const char* format, double v) {
    // A result longer than 63 characters is cut off, not written past the buffer: 1e100 under
    // "%.2f" would take 104.
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Latitude and longitude as "49.000000 N, 124.000000 W".
std::string LatLonText(double lat, double lon) {
    // The sign moves into the letter, and zero counts as north and east: -33.5, 0 reads "33.500000
    // S, 0.000000 E".
    return Number("%.6f", std::fabs(lat)) + (lat < 0 ? " S, " : " N, ") + Number("%.6f", std::fabs(lon)) +
           (lon < 0 ? " W" : " E");
}

}  // namespace

int SceneFrame::UtmZoneOf(const ProjectionSpec* spec) {
    if (!spec || spec->Kind() != PROJ_UTM || !spec->Descriptor()) return 0;
    return int(MapProjection::UtmZone(spec->Descriptor()));
}

std::string SceneFrame::Definition(const ProjectionSpec* spec) {
    const MapProjection* d = spec ? spec->Descriptor() : nullptr;
    if (!d) return "";
    const std::string datum = " +datum=WGS84 +units=m +no_defs";
    switch (d->kind) {
        case PROJ_UTM:
            return UtmFrame::Definition(UtmZoneOf(spec));
        case PROJ_MERCATOR:
            return "+proj=merc +lon_0=" + Number("%.12g", d->p0) + " +lat_ts=" + Number("%.12g", d->p1) +
                   " +x_0=" + Number("%.12g", d->p2) + " +y_0=" + Number("%.12g", d->p3) + datum;
        case PROJ_POLAR:
            // The sign of the true-scale latitude p1 picks the pole: 70 gives +lat_0=90, -71 gives
            // +lat_0=-90, and 0 falls to the north.
            return std::string("+proj=stere +lat_0=") + (d->p1 < 0 ? "-90" : "90") + " +lat_ts=" +
                   Number("%.12g", d->p1) + " +lon_0=" + Number("%.12g", d->p0) + " +x_0=" + Number("%.12g", d->p2) +
                   " +y_0=" + Number("%.12g", d->p3) + datum;
        default:
            return "";
    }
}

std::string SceneFrame::Name(const ProjectionSpec* spec) {
    if (!spec) return "no projection";
    const int zone = UtmZoneOf(spec);
    if (zone) return UtmFrame::Name(zone);
    const char* name = const_cast<ProjectionSpec*>(spec)->AddressName();
    return name && *name ? name : "the scene's projection";
}

ProjectionSpec* SceneFrame::StandardZone(double longitude) {
    const int zone = UtmFrame::StandardZone(longitude);
    // Keeps the index within zones 1 to 60 before the table is read. By the header's formula, -124
    // gives floor(56 / 6) + 1 = 10.
    if (zone < 1 || zone > 60) return nullptr;
    ProjectionSpec::CreateStandardProjections();
    return UtmZoneTable[zone];
}

bool SceneFrame::ShiftIntoZone(const ProjectionSpec* spec, int zone, bool south, double& northingShift) {
    const int frameZone = UtmZoneOf(spec);
    // Zero is tested by itself because a zone of 0 would otherwise match a frame that is not UTM.
    // On false, northingShift is left as the caller had it.
    if (frameZone == 0 || std::abs(frameZone) != std::abs(zone)) return false;
    // The hemisphere comes from south alone, so zone is expected positive: 33 with south true is
    // passed as -33.
    northingShift = UtmFrame::NorthingShift(south ? -zone : zone, frameZone);
    return true;
}

double SceneFrame::ShownNorthing(ProjectionSpec* spec, double x, double y, bool* south) {
    if (south) *south = false;
    const int zone = UtmZoneOf(spec);
    // A null spec also has zone 0, so it leaves here before spec is dereferenced, with south
    // already set to false.
    if (!zone) return y;
    ProjectionSpec* before = ActiveProjection;
    double lon = 0, lat = 0;
    // The finite test matters beyond the status: a NaN latitude compares false with lat < 0 and
    // would pass for north.
    const bool located = spec->Unproject(x, y, &lon, &lat) == 0 && std::isfinite(lon) && std::isfinite(lat);
    if (before && before != spec) before->Activate(true);
    const bool frameSouth = zone < 0;
    // Without a latitude the northing decides: a southern frame counts values below its false
    // northing as south, a northern frame counts negative ones.
    const bool inSouth = located ? lat < 0 : (frameSouth ? y < UtmSouthFalseNorthing : y < 0);
    if (south) *south = inSouth;
    // At most one correction applies, when point and frame lie in different hemispheres. With the
    // 10,000,000 m false northing, -500,000 in a northern frame shows as 9,500,000, and 10,200,000
    // in a southern frame as 200,000.
    return y + (inSouth && !frameSouth ? UtmSouthFalseNorthing : 0.0) -
           (!inSouth && frameSouth ? UtmSouthFalseNorthing : 0.0);
}

std::string SceneFrame::PositionText(ProjectionSpec* spec, double x, double y, double z) {
    const std::string height = Number("%.2f", z) + " m";
    if (!spec) return Number("%.2f", x) + ", " + Number("%.2f", y) + ", " + Number("%.2f", z);
    // GCTP keeps one parameter set per family, and a long conversion reads
    // its projection's set between events: the readout puts back whatever
    // spec was active before it.
    ProjectionSpec* before = ActiveProjection;
    double lon = 0, lat = 0;
    const bool located = spec->Unproject(x, y, &lon, &lat) == 0 && std::isfinite(lon) && std::isfinite(lat);
    if (before && before != spec) before->Activate(true);
    const int zone = UtmZoneOf(spec);
    if (zone) {
        // The zone's own northing in the hemisphere of the point: a
        // northern spec holds the south at negative northings.
        const bool frameSouth = zone < 0;
        // The same rule as in ShownNorthing, repeated on the position already unprojected here;
        // the two must stay in step for both to give one northing.
        const bool south = located ? lat < 0 : (frameSouth ? y < UtmSouthFalseNorthing : y < 0);
        const double northing = y + (south && !frameSouth ? UtmSouthFalseNorthing : 0.0) -
                                (!south && frameSouth ? UtmSouthFalseNorthing : 0.0);
        // The letter after the zone is the point's hemisphere, while the " N" after the northing
        // names the axis and stays in the south: "UTM 33S ... 9500000.00 N".
        std::string text = "UTM " + std::to_string(std::abs(zone)) + (south ? "S " : "N ") + Number("%.2f", x) +
                           " E " + Number("%.2f", northing) + " N, " + height;
        if (located) text += " (" + LatLonText(lat, lon) + ")";
        return text;
    }
    std::string text = Name(spec) + " " + Number("%.2f", x) + " E " + Number("%.2f", y) + " N, " + height;
    if (located && spec->Kind() != PROJ_IDENTITY) text += " (" + LatLonText(lat, lon) + ")";
    return text;
}
