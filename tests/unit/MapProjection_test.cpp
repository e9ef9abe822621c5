// Forward and inverse transforms of the projection descriptor against closed
// forms worked out independently: Krueger's series for transverse Mercator
// (UTM), the ellipsoidal Mercator and polar stereographic formulas, all on
// WGS 84 with the projection layer's degree factor 0.0174532925.
#include <gtest/gtest.h>
#include <cmath>
#include "pose/MapProjection.h"

namespace {
const double A = 6378137.0;
const double InvF = 298.257223563;
const double B = A * (1.0 - 1.0 / InvF);
const double E = std::sqrt(1.0 - (B * B) / (A * A));
const double ExactD2R = M_PI / 180.0;  // GCTP's own factor for zone meridians

struct Projected { double x, y; };

// UTM by Krueger's series (n to the fourth power: sub-millimetre in a zone).
Projected Utm(double lon, double lat, int zone) {
    double n = (A - B) / (A + B);
    double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    double bigA = A / (1 + n) * (1 + n2 / 4 + n4 / 64);
    double alpha[4] = {n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180,
                       13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440,
                       61 * n3 / 240 - 103 * n4 / 140, 49561 * n4 / 161280};
    double phi = lat * ProjectionDegToRad;
    double lambda = lon * ProjectionDegToRad - (6.0 * std::abs(zone) - 183.0) * ExactD2R;
    double s = std::sin(phi);
    double t = std::sinh(std::atanh(s) - E * std::atanh(E * s));
    double xi = std::atan(t / std::cos(lambda));
    double eta = std::atanh(std::sin(lambda) / std::sqrt(1 + t * t));
    double east = eta, north = xi;
    for (int j = 1; j <= 4; ++j) {
        east += alpha[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
        north += alpha[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
    }
    return {500000.0 + 0.9996 * bigA * east, (zone < 0 ? 1e7 : 0.0) + 0.9996 * bigA * north};
}

Projected Mercator(double lon, double lat) {
    double phi = lat * ProjectionDegToRad;
    double s = std::sin(phi);
    return {A * lon * ProjectionDegToRad,
            A * std::log(std::tan(M_PI / 4 + phi / 2) * std::pow((1 - E * s) / (1 + E * s), E / 2))};
}

// Polar stereographic, true scale at the pole; south = -1 for the south pole.
Projected Polar(double lon, double lat, int hemisphere) {
    double phi = hemisphere * lat * ProjectionDegToRad;
    double s = std::sin(phi);
    double t = std::tan(M_PI / 4 - phi / 2) / std::pow((1 - E * s) / (1 + E * s), E / 2);
    double rho = 2 * A * t / std::sqrt(std::pow(1 + E, 1 + E) * std::pow(1 - E, 1 - E));
    double lambda = lon * ProjectionDegToRad;
    return {rho * std::sin(lambda), -hemisphere * rho * std::cos(lambda)};
}

// The polar cases get a looser bound: a true-scale latitude of 90 x
// 0.0174532925 lies 1.8e-9 rad short of the pole, so GCTP takes its general
// formula, whose ratio of two near-zero terms carries a relative error of
// about 1e-7 (a few centimetres at 1000 km).
const double Tight = 0.005, PolarMetres = 0.1;

struct Case {
    const char* what;
    MapProjection descriptor;
    double lon, lat;
    Projected expected;
};

MapProjection MakeUtm(double lon, double lat) {
    MapProjection d;
    MapProjection::InitUtm(&d, lon, lat);
    return d;
}
MapProjection MakeMercator() {
    MapProjection d;
    MapProjection::InitMercator(&d, 0, 0, 0, 0);
    return d;
}
MapProjection MakePolar(double trueScale) {
    MapProjection d;
    MapProjection::InitPolar(&d, 0, trueScale, 0, 0);
    return d;
}
}  // namespace

TEST(MapProjection, ForwardAndInverseTable) {
    const Case cases[] = {
        {"UTM 19 north", MakeUtm(-70, 43), -70, 43, Utm(-70, 43, 19)},
        {"UTM 19 north, off meridian", MakeUtm(-70, 43), -68.2, 44.5, Utm(-68.2, 44.5, 19)},
        {"UTM 18 north at its meridian", MakeUtm(-75, 40), -75, 40, Utm(-75, 40, 18)},
        {"UTM 18 south", MakeUtm(-75, -40), -74, -40, Utm(-74, -40, -18)},
        {"UTM 33 south", MakeUtm(15.5, -33.9), 16.9, -33.9, Utm(16.9, -33.9, -33)},
        {"UTM 1 north", MakeUtm(-177, 10), -179.5, 10, Utm(-179.5, 10, 1)},
        {"Mercator", MakeMercator(), 10, 45, Mercator(10, 45)},
        {"Mercator south-west", MakeMercator(), -120, -60, Mercator(-120, -60)},
        {"polar north", MakePolar(90), 45, 80, Polar(45, 80, 1)},
        {"polar north, far side", MakePolar(90), -100, 70, Polar(-100, 70, 1)},
        {"polar south", MakePolar(-90), 30, -75, Polar(30, -75, -1)},
        {"polar south, far side", MakePolar(-90), 170, -85, Polar(170, -85, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(MapProjection::Activate(&c.descriptor), 1);
        double x = 0, y = 0;
        ASSERT_EQ(MapProjection::ToProjected(&c.descriptor, c.lon, c.lat, &x, &y), 0);
        bool polar = c.descriptor.kind == PROJ_POLAR;
        double metres = polar ? PolarMetres : Tight;
        double degrees = metres / 111000.0 * 3;  // the metre bound in degrees, with room
        EXPECT_NEAR(x, c.expected.x, metres);
        EXPECT_NEAR(y, c.expected.y, metres);
        double lon = 0, lat = 0;
        ASSERT_EQ(MapProjection::ToGeographic(&c.descriptor, c.expected.x, c.expected.y, &lon, &lat), 0);
        EXPECT_NEAR(lon, c.lon, degrees);
        EXPECT_NEAR(lat, c.lat, degrees);
        // Forward then inverse comes back closely whatever the formula's error.
        MapProjection::ToGeographic(&c.descriptor, x, y, &lon, &lat);
        EXPECT_NEAR(lon, c.lon, 1e-8);
        EXPECT_NEAR(lat, c.lat, 1e-8);
    }
}

TEST(MapProjection, UtmDescriptorFromLongitude) {
    MapProjection north = MakeUtm(-75, 40);
    EXPECT_EQ(north.p0, -75);
    EXPECT_EQ(MapProjection::UtmZone(&north), 18);
    MapProjection south = MakeUtm(-75, -40);
    EXPECT_EQ(MapProjection::UtmZone(&south), -18);
    // The southern zone carries a false northing of 10,000 km.
    ASSERT_EQ(MapProjection::Activate(&south), 1);
    double x = 0, y = 0;
    MapProjection::ToProjected(&south, -75, 0, &x, &y);
    EXPECT_NEAR(y, 1e7, 1e-6);
}

TEST(MapProjection, StandardZoning) {
    struct Case { double longitude; long zone; } cases[] = {
        {-180, 1}, {-177, 1}, {-174.0001, 1}, {-174, 2}, {0, 31}, {-0.0001, 30}, {179.9, 60}, {180, 60},
        {200, 64}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(StandardUtmZone(c.longitude), c.zone) << c.longitude;
}

TEST(MapProjection, RefusalsAreReported) {
    // A longitude beyond 180 degrees gives GCTP a zone it refuses.
    MapProjection bad = MakeUtm(200, 10);
    long status = 0;
    EXPECT_EQ(MapProjection::Activate(&bad, &status), 0);
    EXPECT_EQ(status, 11);
    EXPECT_STREQ(GctpStatusText(11), "illegal zone number");

    MapProjection unknown;
    unknown.kind = 7;
    char buffer[200] = {0};
    FILE* memory = fmemopen(buffer, sizeof buffer - 1, "w");
    FILE* saved = ProjectionMessageStream();
    ProjectionMessageStream() = memory;
    EXPECT_EQ(MapProjection::Activate(&unknown), 0);
    ProjectionMessageStream() = saved;
    std::fclose(memory);
    EXPECT_STREQ(buffer, "projection: internal: error: projection type (7) notknown.\n");
}
