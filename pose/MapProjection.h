// MapProjection: the descriptor of one projection over the GCTP transforms
// (kind, forward and inverse routine, four parameters), its activation, and
// ReportMessage, the projection layer's printer for internal errors.
#ifndef KV_POSE_MAPPROJECTION_H
#define KV_POSE_MAPPROJECTION_H

#include <cstdio>

// Degree/radian factors of the projection layer (these literal values, not
// pi/180 to full precision).
const double ProjectionDegToRad = 0.0174532925;
const double ProjectionRadToDeg = 57.29577957855229;

enum ProjectionKind { PROJ_IDENTITY = 0, PROJ_UTM = 1, PROJ_MERCATOR = 2, PROJ_POLAR = 3 };

// A GCTP transform: (lon rad, lat rad, out x, out y) or the inverse; 0 = ok.
typedef long (*ProjectionTransform)(double, double, double*, double*);

struct MapProjection {
    int kind = PROJ_IDENTITY;
    ProjectionTransform forward = nullptr;
    ProjectionTransform inverse = nullptr;
    double p0 = 0;  // degrees: UTM central meridian; Mercator, polar centre longitude
    double p1 = 0;  // degrees: UTM creation latitude (sign only); latitude of true scale
    double p2 = 0;  // metres: false easting
    double p3 = 0;  // metres: false northing

    // Fill the descriptor for kind 1 (from a longitude and latitude), 2, 3.
    static void InitUtm(MapProjection* d, double longitude, double latitude);
    static void InitMercator(MapProjection* d, double lon, double lat, double fe, double fn);
    static void InitPolar(MapProjection* d, double lon, double lat, double fe, double fn);

    // Initialises GCTP's forward and inverse parameters of the descriptor's
    // family.  Answers 1 when GCTP took them, 0 when the kind is unknown
    // (reported on the message stream) or GCTP refused them; *gctpStatus,
    // when given, receives GCTP's first non-zero status (0 when none).
    static int Activate(const MapProjection* d, long* gctpStatus = nullptr);
    // Degrees in, metres out through the forward routine; GCTP's status.
    static long ToProjected(const MapProjection* d, double lon, double lat, double* x, double* y);
    // Metres in, degrees out through the inverse routine; GCTP's status.
    static long ToGeographic(const MapProjection* d, double x, double y, double* lon, double* lat);

    // The signed zone GCTP's UTM routines take: negative in the south.
    static long UtmZone(const MapProjection* d);
    // The WGS 84 axes from GCTP's spheroid table (code 12).
    static void Wgs84Axes(double* a, double* b);
};

// The UTM zone of a longitude by standard zoning (GCTP's calc_utm_zone); 0, a
// zone GCTP refuses, for a longitude that is not finite or far out of range.
long StandardUtmZone(double longitude);

// The text of a GCTP status code ("" for codes we do not know).
const char* GctpStatusText(long status);

// The stream ReportMessage writes to: the error stream unless set.
FILE*& ProjectionMessageStream();
// printf-style: "<module>: " when module is not null, then the message.
void ReportMessage(const char* module, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#endif
