// The projection descriptor over GCTP: filling it, initialising GCTP's
// per-family parameters from it, and running its transforms.
#include "pose/MapProjection.h"
#include <cmath>
#include <cstdarg>
#include <cstdlib>

extern "C" {
#include <gctp/proj.h>
// The library exports the UTM inverse but its header does not declare it.
long utminv(double x, double y, double* lon, double* lat);
}

namespace {
// Fills a descriptor for one of three projection families, hands its parameters to GCTP and
// converts points between degrees and metres. GCTP keeps the parameters of each family in its own
// static storage, not in the descriptor. Activate must therefore run before ToProjected or
// ToGeographic, and again once another descriptor of the same family has been activated. GCTP's
// status codes are passed through, with 0 meaning success.
const double UtmScaleFactor = 0.9996;
const long Wgs84Spheroid = 12;

// GCTP's reports are off unless asked for; say so once, explicitly.
void QuietGctp() {
    static bool done = false;
    if (done) return;
    done = true;
    init(-1, -1, nullptr, nullptr);
}
}  // namespace

long StandardUtmZone(double longitude) {
    // GCTP converts to an integer unchecked; zone 0 is one it refuses.
    if (!std::isfinite(longitude) || std::fabs(longitude) > 1e6) return 0;
    // GCTP takes the whole part of (longitude + 180) / 6 + 1, so 10 degrees gives 32.67 and zone
    // 32.
    long zone = calc_utm_zone(longitude);
    // 180 degrees is the eastern edge of zone 60, not a zone 61.
    if (zone == 61 && longitude <= 180.0) zone = 60;
    return zone;
}

void MapProjection::Wgs84Axes(double* a, double* b) {
    double parm[15] = {0};
    double radius = 0;
    // A non-negative spheroid code makes sphdz take the axes from its table, so parm is not
    // consulted and radius is discarded.
    sphdz(Wgs84Spheroid, parm, a, b, &radius);
}

void MapProjection::InitUtm(MapProjection* d, double longitude, double latitude) {
    d->p2 = 0;
    d->p3 = 0;
    d->kind = PROJ_UTM;
    d->forward = utmfor;
    d->inverse = utminv;
    long zone = StandardUtmZone(longitude);
    if (latitude < 0) zone = -zone;
    // Stores the zone's central meridian, not the longitude given: 10 degrees is zone 32, and 32 *
    // 6 - 183 = 9. UtmZone gets 32 back from 9. A refused longitude has zone 0 and stores -183,
    // which maps to zone 0 again, so GCTP still refuses it at activation.
    d->p0 = std::labs(zone) * 6 - 180 - 3;
    d->p1 = latitude;
}

void MapProjection::InitMercator(MapProjection* d, double lon, double lat, double fe, double fn) {
    d->kind = PROJ_MERCATOR;
    d->forward = merfor;
    d->inverse = merinv;
    d->p0 = lon;
    d->p1 = lat;
    d->p2 = fe;
    d->p3 = fn;
}

void MapProjection::InitPolar(MapProjection* d, double lon, double lat, double fe, double fn) {
    d->kind = PROJ_POLAR;
    d->forward = psfor;
    d->inverse = psinv;
    d->p0 = lon;
    // In GCTP's polar stereographic the sign of this latitude also chooses the pole.
    d->p1 = lat;
    d->p2 = fe;
    d->p3 = fn;
}

long MapProjection::UtmZone(const MapProjection* d) {
    long zone = StandardUtmZone(d->p0);
    // Latitude 0 counts as north, matching the test in InitUtm.
    return d->p1 < 0 ? -zone : zone;
}

int MapProjection::Activate(const MapProjection* d, long* gctpStatus) {
    QuietGctp();
    long forwardStatus = 0;
    long inverseStatus = 0;
    double a = 0, b = 0;
    switch (d->kind) {
        case PROJ_UTM: {
            long zone = UtmZone(d);
            Wgs84Axes(&a, &b);
            // GCTP holds separate constants for the two directions, so both need initialising even
            // if only one is used.
            forwardStatus = utmforint(a, b, UtmScaleFactor, zone);
            inverseStatus = utminvint(a, b, UtmScaleFactor, zone);
            break;
        }
        case PROJ_MERCATOR:
            Wgs84Axes(&a, &b);
            // Only the angles are converted to radians; the false easting and northing stay in
            // metres.
            forwardStatus = merforint(a, b, d->p0 * ProjectionDegToRad, d->p1 * ProjectionDegToRad,
                                      d->p2, d->p3);
            inverseStatus = merinvint(a, b, d->p0 * ProjectionDegToRad, d->p1 * ProjectionDegToRad,
                                      d->p2, d->p3);
            break;
        case PROJ_POLAR:
            Wgs84Axes(&a, &b);
            forwardStatus = psforint(a, b, d->p0 * ProjectionDegToRad, d->p1 * ProjectionDegToRad,
                                     d->p2, d->p3);
            inverseStatus = psinvint(a, b, d->p0 * ProjectionDegToRad, d->p1 * ProjectionDegToRad,
                                     d->p2, d->p3);
            break;
        // PROJ_IDENTITY also lands here. The result 0 together with status 0 tells an unknown kind
        // from a refusal by GCTP, which has a non-zero status.
        default:
            ReportMessage("projection", "internal: error: projection type (%d) notknown.\n", d->kind);
            if (gctpStatus) *gctpStatus = 0;
            return 0;
    }
    // When both directions fail, the forward status is the one reported.
    long status = forwardStatus ? forwardStatus : inverseStatus;
    if (gctpStatus) *gctpStatus = status;
    return status == 0 ? 1 : 0;
}

long MapProjection::ToProjected(const MapProjection* d, double lon, double lat, double* x,
                                double* y) {
    *x = 0;
    *y = 0;
    // The outputs are zeroed first, so a descriptor without a routine answers -1 with the point
    // (0, 0).
    if (!d->forward) return -1;
    return d->forward(lon * ProjectionDegToRad, lat * ProjectionDegToRad, x, y);
}

long MapProjection::ToGeographic(const MapProjection* d, double x, double y, double* lon,
                                 double* lat) {
    *lon = 0;
    *lat = 0;
    if (!d->inverse) return -1;
    // The conversion to degrees below runs whatever the status is, so callers must check the
    // status before using the point.
    long status = d->inverse(x, y, lon, lat);
    *lon *= ProjectionRadToDeg;
    *lat *= ProjectionRadToDeg;
    return status;
}

const char* GctpStatusText(long status) {
    switch (status) {
        case 2: return "convergence failed";
        case 11: return "illegal zone number";
        case 53: return "cannot be computed at the poles";
        case 93: return "point projects into infinity";
        case 95: return "input data error";
        default: return "";
    }
}

// Answers a reference, so assigning to the result redirects later messages. ReportMessage treats a
// null stream as stderr.
FILE*& ProjectionMessageStream() {
    static FILE* stream = stderr;
    return stream;
}

void ReportMessage(const char* module, const char* format, ...) {
    FILE* out = ProjectionMessageStream();
    if (!out) out = stderr;
    if (module) std::fprintf(out, "%s: ", module);
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}
