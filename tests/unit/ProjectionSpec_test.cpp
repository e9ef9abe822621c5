// Named projections: the standard set, zone choice, activation order and the
// refusals that must not turn into numbers.
#include <gtest/gtest.h>
#include <cmath>
#include "pose/ActiveProjection.h"
#include "pose/AddressGroups.h"
#include "pose/ProjectionSpec.h"
#include "pose/UtmZoneTable.h"

namespace {
// Null comes back both when nothing has this path and when what is found there is not a
// ProjectionSpec, since dynamic_cast yields null for each.
ProjectionSpec* Find(const char* path) {
    return dynamic_cast<ProjectionSpec*>(AddressRoot()->FindAddressable(path));
}
}  // namespace

// The second call must neither add children nor replace a spec, because the table and the named
// pointers hand out raw pointers that callers keep. The child counts are compared with each other,
// not with a fixed number.
TEST(ProjectionSpec, StandardSetIsBuiltOnce) {
    ProjectionSpec::CreateStandardProjections();
    int children = ProjectionGroup()->GetChildCount();
    ProjectionSpec* zone19 = UtmZoneTable[19];
    ProjectionSpec::CreateStandardProjections();
    EXPECT_EQ(ProjectionGroup()->GetChildCount(), children);
    EXPECT_EQ(UtmZoneTable[19], zone19);

    EXPECT_EQ(Find(".PROJECTION.IDENTITY"), ProjectionSpec::IDENTITY);
    EXPECT_EQ(Find(".PROJECTION.MERCATOR.DEFAULT"), ProjectionSpec::DEFAULT);
    EXPECT_EQ(Find(".PROJECTION.POLAR.NORTH"), ProjectionSpec::NORTH);
    EXPECT_EQ(Find(".PROJECTION.POLAR.SOUTH"), ProjectionSpec::SOUTH);
    for (int k = 1; k <= 60; ++k) {
        std::string path = ".PROJECTION.UTM.ZONE" + std::to_string(k);
        ProjectionSpec* spec = Find(path.c_str());
        // ASSERT, not EXPECT, since the pointer is dereferenced just below.
        ASSERT_NE(spec, nullptr) << path;
        EXPECT_EQ(spec, UtmZoneTable[k]);
        EXPECT_TRUE(spec->IsReadOnly());
        // p0 is the zone's central meridian in degrees: -177 for zone 1, -69 for zone 19, 177 for
        // zone 60.
        EXPECT_EQ(spec->Descriptor()->p0, 6.0 * k - 183.0);
    }
    EXPECT_STREQ(UtmZoneTable[19]->GetAddress()->FullName(), ".PROJECTION.UTM.ZONE19");
    EXPECT_EQ(ProjectionSpec::NORTH->Kind(), PROJ_POLAR);
    EXPECT_EQ(ProjectionSpec::NORTH->Descriptor()->p1, 90);
    EXPECT_EQ(ProjectionSpec::SOUTH->Descriptor()->p1, -90);
}

TEST(ProjectionSpec, ZoneByLongitude) {
    // In these cases a zone starts at its own central meridian and runs east to the next one: -3
    // gives 30 and -3.0001 gives 29. Longitudes a turn or more away are wrapped, so 185 and -535
    // both count as -175, zone 1.
    struct Case { double longitude; int zone; } cases[] = {
        {-177, 1}, {-171.0001, 1}, {-171, 2}, {177, 60}, {182.9, 60}, {0, 30},
        {-3, 30},  {-3.0001, 29},  {171, 59}, {-179.5, 1}, {185, 1},  {-535, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(UtmZoneIndexForLongitude(c.longitude), c.zone) << c.longitude;
    // 0 lies outside the zones 1 to 60, so it can serve as "no zone"; the pointer form answers
    // null for a longitude that is not finite.
    EXPECT_EQ(UtmZoneIndexForLongitude(NAN), 0);
    ProjectionSpec::CreateStandardProjections();
    EXPECT_EQ(UtmZoneForLongitude(0), UtmZoneTable[30]);
    EXPECT_EQ(UtmZoneForLongitude(INFINITY), nullptr);
}

TEST(ProjectionSpec, UserUtmTakesStandardZoning) {
    ProjectionSpec north("north18", false, false);
    // The third argument is a latitude whose sign picks the hemisphere: 40 gives zone 18, -40
    // gives -18.
    north.Set(PROJ_UTM, -75, 40, 0, 0);
    EXPECT_EQ(north.Descriptor()->p0, -75);
    EXPECT_EQ(MapProjection::UtmZone(north.Descriptor()), 18);
    ProjectionSpec south("south18", false, false);
    south.Set(PROJ_UTM, -75, -40, 0, 0);
    EXPECT_EQ(MapProjection::UtmZone(south.Descriptor()), -18);
    double x = 0, y = 0;
    // The equator on the central meridian shows the bare offsets of a southern zone: 10,000,000 m
    // north and 500,000 m east.
    ASSERT_EQ(south.Project(-75, 0, &x, &y), 0);
    EXPECT_NEAR(y, 1e7, 1e-6);
    EXPECT_NEAR(x, 500000, 0.01);
}

TEST(ProjectionSpec, IdentityAndMissingDescriptor) {
    ProjectionSpec::CreateStandardProjections();
    double x = 0, y = 0;
    EXPECT_EQ(ProjectionSpec::IDENTITY->Project(12.5, -7.25, &x, &y), 0);
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, -7.25);
    EXPECT_EQ(ProjectionSpec::IDENTITY->Kind(), PROJ_IDENTITY);
}

TEST(ProjectionSpec, ActivationOrder) {
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec* a = UtmZoneTable[19];
    ProjectionSpec* b = ProjectionSpec::DEFAULT;
    // Forced, because an earlier test may have left any projection active. Activate returns true
    // when it initialised; false means either already active, as here, or refused, as in
    // RefusedActivationLeavesNoNumbers.
    a->Activate(true);
    EXPECT_EQ(ActiveProjection, a);
    EXPECT_FALSE(a->Activate(false));  // already active: nothing to do
    EXPECT_TRUE(b->Activate(false));
    EXPECT_EQ(ActiveProjection, b);
    EXPECT_TRUE(a->Activate(false));   // no longer active: initialised again
    EXPECT_EQ(ActiveProjection, a);

    // Two zones share GCTP's UTM parameters: the one activated last rules.
    double x19 = 0, y19 = 0, x = 0, y = 0;
    a->Project(-70, 43, &x19, &y19);
    UtmZoneTable[20]->Project(-70, 43, &x, &y);
    EXPECT_GT(std::fabs(x - x19), 1000.0);
    double lon = 0, lat = 0;
    // Zone 20 was set up last, so Unproject must bring zone 19 back first. Read about zone 20's
    // meridian, -63, instead of -69, the same easting would give a longitude near -64.
    ASSERT_EQ(a->Unproject(x19, y19, &lon, &lat), 0);
    EXPECT_NEAR(lon, -70, 1e-8);
    EXPECT_NEAR(lat, 43, 1e-8);
}

TEST(ProjectionSpec, RoundTripOfEveryStandardKind) {
    ProjectionSpec::CreateStandardProjections();
    struct Case { ProjectionSpec* spec; double lon, lat; } cases[] = {
        {UtmZoneTable[19], -70, 43},         {UtmZoneTable[33], 14, -30},
        {ProjectionSpec::DEFAULT, 20, -50},  {ProjectionSpec::NORTH, -30, 75},
        {ProjectionSpec::SOUTH, 100, -70}};
    // Each row uses another spec than the row before, so Project must also switch the active
    // projection every time.
    for (const Case& c : cases) {
        double x = 0, y = 0, lon = 0, lat = 0;
        ASSERT_EQ(c.spec->Project(c.lon, c.lat, &x, &y), 0);
        ASSERT_EQ(c.spec->Unproject(x, y, &lon, &lat), 0);
        EXPECT_NEAR(lon, c.lon, 1e-8) << c.spec->AddressName();
        EXPECT_NEAR(lat, c.lat, 1e-8) << c.spec->AddressName();
    }
}

TEST(ProjectionSpec, RefusedActivationLeavesNoNumbers) {
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec bad("bad", false, false);
    // (200 + 180) / 6 is 63.3, so counting from 1 gives zone 64.
    bad.Set(PROJ_UTM, 200, 10, 0, 0);  // zone 64: GCTP refuses it
    // With a good projection active beforehand, the null below shows that the refusal cleared it.
    // Otherwise zone 19 would still pass for active after a failed set-up.
    UtmZoneTable[19]->Activate(true);
    EXPECT_FALSE(bad.Activate(false));
    EXPECT_EQ(bad.LastStatus(), 11);
    EXPECT_EQ(ActiveProjection, nullptr);
    // Arbitrary marks: a refused Forward returns the status and leaves both outputs as they were.
    double x = 123, y = 456;
    EXPECT_EQ(bad.Forward(-70, 43, &x, &y), 11);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
    EXPECT_STREQ(ProjectionSpec::StatusText(11), "illegal zone number");
}

// Deleting a spec must clear ActiveProjection and take its address out of the group, or both would
// go on pointing at freed memory.
TEST(ProjectionSpec, DestroyedSpecIsNotActive) {
    auto* spec = new ProjectionSpec("gone", false, false);
    spec->Set(PROJ_MERCATOR, 10, 0, 0, 0);
    ProjectionGroup()->AddChild(spec->GetAddress());
    spec->Activate(false);
    EXPECT_EQ(ActiveProjection, spec);
    delete spec;
    EXPECT_EQ(ActiveProjection, nullptr);
    EXPECT_EQ(AddressRoot()->Find(".PROJECTION.gone"), nullptr);
}
