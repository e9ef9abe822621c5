// The scene's frame as plain values: the standard UTM zoning GIS tools use,
// the frame's PROJ definition checked against PROJ itself (gdaltransform
// projects the same places and must agree with the scene's own GCTP
// transforms), and the status line's position in the zone's own terms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/UtmFrame.h"
#include "pose/ActiveProjection.h"
#include "pose/ProjectionSpec.h"
#include "scene/SceneFrame.h"
#include "pose/UtmZoneTable.h"

namespace {

// PROJ's projection of lon, lat into definition, through gdaltransform.
bool ProjProjects(const std::string& definition, double lon, double lat, double& x, double& y) {
    const std::string command = "echo '" + std::to_string(lon) + " " + std::to_string(lat) +
                                "' | gdaltransform -s_srs EPSG:4326 -t_srs '" + definition + "' -output_xy";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    const int n = std::fscanf(pipe, "%lf %lf", &x, &y);
    return pclose(pipe) == 0 && n == 2;
}

}  // namespace

TEST(UtmFrame, StandardZonesAreTheOnesGisToolsName) {
    struct Case {
        double lon;
        int zone;
    } cases[] = {
        {-124.0, 10},  // the Strait of Georgia (PROJECT AUTO's rule gives 9)
        {-123.7, 10}, {-120.0, 11}, {-126.0, 10}, {6.1, 32},  // (AUTO: 31)
        {151.3, 56},  {-180.0, 1},  {180.0, 60}, {-179.9, 1}, {0.0, 31},
        {360.0 - 123.7, 10},  // past the date line: the same place
        {NAN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UtmFrame::StandardZone(c.lon), c.zone) << c.lon;
    ProjectionSpec::CreateStandardProjections();
    EXPECT_EQ(SceneFrame::StandardZone(-124.0), UtmZoneTable[10]);
    EXPECT_EQ(SceneFrame::StandardZone(NAN), nullptr);
}

TEST(UtmFrame, HemispheresDifferByTheFalseNorthing) {
    EXPECT_EQ(UtmFrame::NorthingShift(-56, 56), -10000000.0);
    EXPECT_EQ(UtmFrame::NorthingShift(56, -56), 10000000.0);
    EXPECT_EQ(UtmFrame::NorthingShift(-56, -56), 0.0);
    EXPECT_EQ(UtmFrame::NorthingShift(10, 10), 0.0);
    ProjectionSpec::CreateStandardProjections();
    double shift = 1;
    EXPECT_TRUE(SceneFrame::ShiftIntoZone(UtmZoneTable[56], 56, true, shift));
    EXPECT_EQ(shift, -10000000.0);
    EXPECT_FALSE(SceneFrame::ShiftIntoZone(UtmZoneTable[10], 9, false, shift));
    EXPECT_FALSE(SceneFrame::ShiftIntoZone(ProjectionSpec::DEFAULT, 10, false, shift));
}

// Every kind of frame GDAL can be given: what GDAL warps into it lands where
// the scene's own transforms put the same longitude and latitude.
TEST(SceneFrame, DefinitionsAgreeWithTheScenesOwnTransforms) {
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec south("SOUTH56", true, false);
    south.Set(PROJ_UTM, 151.0, -30.0, 0, 0);
    ProjectionSpec mercator("MERC", true, false);
    mercator.Set(PROJ_MERCATOR, 10.0, 20.0, 1000.0, 2000.0);
    ProjectionSpec polar("POLAR70", true, false);
    polar.Set(PROJ_POLAR, -45.0, 70.0, 0, 0);
    struct Case {
        ProjectionSpec* spec;
        double lon, lat;
    } cases[] = {
        {UtmZoneTable[10], -123.7, 49.2}, {UtmZoneTable[56], 151.3, -33.7},  // the south at negative northings
        {&south, 151.3, -33.7},           {&mercator, 12.5, 25.0},
        {&polar, -40.0, 75.0},            {ProjectionSpec::SOUTH, 100.0, -80.0},
    };
    for (const Case& c : cases) {
        const std::string definition = SceneFrame::Definition(c.spec);
        ASSERT_FALSE(definition.empty()) << c.spec->AddressName();
        double px = 0, py = 0, gx = 0, gy = 0;
        ASSERT_TRUE(ProjProjects(definition, c.lon, c.lat, px, py)) << definition;
        ASSERT_EQ(c.spec->Project(c.lon, c.lat, &gx, &gy), 0) << definition;
        // The scene's degree factor (0.0174532925) is a few centimetres off.
        EXPECT_NEAR(gx, px, 0.1) << definition;
        EXPECT_NEAR(gy, py, 0.1) << definition;
    }
    EXPECT_EQ(SceneFrame::Definition(ProjectionSpec::IDENTITY), "");
    EXPECT_EQ(SceneFrame::Definition(nullptr), "");
    EXPECT_EQ(SceneFrame::Name(UtmZoneTable[10]), "UTM zone 10");
    EXPECT_EQ(SceneFrame::Name(&south), "UTM zone 56 (south)");
}

TEST(SceneFrame, PositionSpeaksTheZonesOwnCoordinates) {
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec south("SOUTH56B", true, false);
    south.Set(PROJ_UTM, 151.0, -30.0, 0, 0);
    double x = 0, y = 0;
    ASSERT_EQ(UtmZoneTable[56]->Project(151.3, -33.7, &x, &y), 0);
    ASSERT_LT(y, 0.0);
    char northing[32];
    std::snprintf(northing, sizeof northing, "%.2f", y + 10000000.0);
    char easting[32];
    std::snprintf(easting, sizeof easting, "%.2f", x);
    // A northern spec holds the south at negative northings; the readout
    // gives the southern zone's own, as the user's tools do.
    const std::string want = std::string("UTM 56S ") + easting + " E " + northing +
                             " N, -12.50 m (33.700000 S, 151.300000 E)";
    EXPECT_EQ(SceneFrame::PositionText(UtmZoneTable[56], x, y, -12.5), want);
    // A southern spec's northings are its own already.
    EXPECT_EQ(SceneFrame::PositionText(&south, x, y + 10000000.0, -12.5), want);
    ASSERT_EQ(UtmZoneTable[10]->Project(-124.0, 49.0, &x, &y), 0);
    EXPECT_NE(SceneFrame::PositionText(UtmZoneTable[10], x, y, 3).find("UTM 10N "), std::string::npos);
    EXPECT_NE(SceneFrame::PositionText(UtmZoneTable[10], x, y, 3).find("(49.000000 N, 124.000000 W)"),
              std::string::npos);
    EXPECT_EQ(SceneFrame::PositionText(nullptr, 1, 2.5, -3), "1.00, 2.50, -3.00");
    // A conversion in progress keeps its own zone active through a readout.
    UtmZoneTable[9]->Activate(true);
    double x9 = 0, y9 = 0, again = 0, againY = 0;
    ASSERT_EQ(UtmZoneTable[9]->Forward(-124.0, 49.0, &x9, &y9), 0);
    (void)SceneFrame::PositionText(UtmZoneTable[10], x, y, 3);
    EXPECT_EQ(ActiveProjection, UtmZoneTable[9]);
    ASSERT_EQ(UtmZoneTable[9]->Forward(-124.0, 49.0, &again, &againY), 0);
    EXPECT_DOUBLE_EQ(again, x9);
}

// The readout's hemisphere follows the place, not the frame: each kind of
// frame (a northern spec, which holds the south at negative northings, and
// a southern one, whose northings carry the false northing) shows a
// northern place with its plain northing and a southern one with the
// southern zone's.  The points lie 0.8 degrees either side of the equator.
TEST(SceneFrame, PositionReadsTheHemisphereOfThePlace) {
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec south("SOUTH33B", true, false);
    south.Set(PROJ_UTM, 15.0, -10.0, 0, 0);
    struct Case {
        const char* frame;
        ProjectionSpec* spec;
        double lat;
        const char* hemisphere;
        double shown;  // the northing the user's tools give
    } cases[] = {
        {"northern", UtmZoneTable[33], 0.8, "33N ", 0},
        {"northern", UtmZoneTable[33], -0.8, "33S ", 10000000.0},
        {"southern", &south, 0.8, "33N ", 0},
        {"southern", &south, -0.8, "33S ", 10000000.0},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        ASSERT_EQ(UtmZoneTable[33]->Project(15.3, c.lat, &x, &y), 0);
        const double frameY = c.spec == &south ? y + 10000000.0 : y;  // the frame's own northing
        char easting[32], northing[32];
        std::snprintf(easting, sizeof easting, "%.2f", x);
        std::snprintf(northing, sizeof northing, "%.2f", y + c.shown);
        const std::string want = std::string("UTM ") + c.hemisphere + easting + " E " + northing + " N, 2.00 m (" +
                                 (c.lat > 0 ? "0.800000 N" : "0.800000 S") + ", 15.300000 E)";
        EXPECT_EQ(SceneFrame::PositionText(c.spec, x, frameY, 2), want) << c.frame << " frame, lat " << c.lat;
    }
}
