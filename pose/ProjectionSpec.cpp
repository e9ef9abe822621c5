// Named projections, their activation over GCTP and the standard set.
#include "pose/ProjectionSpec.h"
#include <cstdio>
#include <new>
#include "pose/ActiveProjection.h"
#include "pose/UtmZoneTable.h"

// Routes coordinate transforms through GCTP and builds the shared set of standard projections. Set
// fills a spec's descriptor, Activate loads it into GCTP and stores the outcome in
// activationStatus, and Forward and Inverse check that outcome before transforming.
// ActiveProjection names the spec made current last, so Project and Unproject skip the reload
// while it stays the same. Changing or destroying that spec clears the pointer.
ProjectionSpec* ProjectionSpec::IDENTITY = nullptr;
ProjectionSpec* ProjectionSpec::DEFAULT = nullptr;
ProjectionSpec* ProjectionSpec::NORTH = nullptr;
ProjectionSpec* ProjectionSpec::SOUTH = nullptr;

namespace {
// A fixed group node bound to a holder that lives for the whole run.
DottedAddress* MakeGroup(const char* name) {
    DottedAddress* node = new DottedAddress(nullptr, name, true);
    node->SetPermanent();
    new Addressable(node);
    return node;
}

struct ProjectionGroups {
    DottedAddress* utm = MakeGroup("UTM");
    DottedAddress* mercator = MakeGroup("MERCATOR");
    DottedAddress* polar = MakeGroup("POLAR");
};

// Built on the first call, so other static initialisers can use the groups, and never deleted, so
// the nodes stay valid through shutdown.
ProjectionGroups& Groups() {
    static ProjectionGroups* groups = new ProjectionGroups();
    return *groups;
}
}  // namespace

DottedAddress* UtmGroup() { return Groups().utm; }
DottedAddress* MercatorGroup() { return Groups().mercator; }
DottedAddress* PolarGroup() { return Groups().polar; }

// A failed allocation leaves descriptor null instead of throwing: Set then does nothing, and Kind
// answers 4 so that the spec is not taken for the identity.
ProjectionSpec::ProjectionSpec(const char* name, bool nameIsStatic, bool ro)
    : Addressable(name, nameIsStatic), descriptor(new (std::nothrow) MapProjection()), readOnly(ro) {}

ProjectionSpec::~ProjectionSpec() {
    // Without this, a new spec allocated at the same address would look already active and skip
    // its own activation.
    if (ActiveProjection == this) ActiveProjection = nullptr;
}

void ProjectionSpec::Set(int kind, double p0, double p1, double p2, double p3) {
    if (!descriptor) return;
    switch (kind) {
        case PROJ_UTM: MapProjection::InitUtm(descriptor.get(), p0, p1); break;
        case PROJ_MERCATOR: MapProjection::InitMercator(descriptor.get(), p0, p1, p2, p3); break;
        case PROJ_POLAR: MapProjection::InitPolar(descriptor.get(), p0, p1, p2, p3); break;
        default:
            *descriptor = MapProjection();
            descriptor->kind = kind;
            descriptor->p0 = p0;
            descriptor->p1 = p1;
            descriptor->p2 = p2;
            descriptor->p3 = p3;
            break;
    }
    // New parameters: the next use must initialise GCTP again.
    activationStatus = 0;
    if (ActiveProjection == this) ActiveProjection = nullptr;
}

int ProjectionSpec::Kind() const { return descriptor ? descriptor->kind : 4; }

bool ProjectionSpec::Activate(bool force) {
    if (ActiveProjection == this && !force) return false;
    ActiveProjection = this;
    // Identity becomes active without touching GCTP. Going from a UTM zone to IDENTITY and back
    // therefore loads the zone again, because ActiveProjection changed in between.
    if (Kind() == PROJ_IDENTITY) {
        activationStatus = 0;
        return true;
    }
    if (!descriptor) {
        activationStatus = ProjectionNoTransform;
        ActiveProjection = nullptr;
        return false;
    }
    long status = 0;
    int ok = MapProjection::Activate(descriptor.get(), &status);
    // A refusal that reports status 0 would read as success, so it is stored as
    // ProjectionNoTransform (-1).
    activationStatus = ok ? 0 : (status ? status : ProjectionNoTransform);
    // GCTP kept the previous parameters of the family: a later unforced
    // Activate must try again rather than transform with those.
    if (!ok) ActiveProjection = nullptr;
    return ok != 0;
}

long ProjectionSpec::Forward(double lon, double lat, double* x, double* y) const {
    if (Kind() == PROJ_IDENTITY) {
        *x = lon;
        *y = lat;
        return 0;
    }
    // A refused spec stops here, since GCTP does not hold its parameters and would transform with
    // others.
    if (activationStatus) return activationStatus;
    if (!descriptor) return ProjectionNoTransform;
    // Results go to locals first so that a failed transform leaves the caller's values untouched.
    double px = 0, py = 0;
    long status = MapProjection::ToProjected(descriptor.get(), lon, lat, &px, &py);
    if (status) return status;
    *x = px;
    *y = py;
    return 0;
}

long ProjectionSpec::Inverse(double x, double y, double* lon, double* lat) const {
    if (Kind() == PROJ_IDENTITY) {
        *lon = x;
        *lat = y;
        return 0;
    }
    if (activationStatus) return activationStatus;
    if (!descriptor) return ProjectionNoTransform;
    double glon = 0, glat = 0;
    long status = MapProjection::ToGeographic(descriptor.get(), x, y, &glon, &glat);
    if (status) return status;
    *lon = glon;
    *lat = glat;
    return 0;
}

long ProjectionSpec::Project(double lon, double lat, double* x, double* y) {
    // The answer can be ignored: false means either already active or refused, and Forward returns
    // a stored refusal itself.
    Activate(false);
    return Forward(lon, lat, x, y);
}

long ProjectionSpec::Unproject(double x, double y, double* lon, double* lat) {
    Activate(false);
    return Inverse(x, y, lon, lat);
}

const char* ProjectionSpec::StatusText(long status) {
    if (status == 0) return "ok";
    if (status == ProjectionNoTransform) return "projection has no transform";
    const char* text = GctpStatusText(status);
    return *text ? text : "refused by the projection package";
}

void ProjectionSpec::CreateStandardProjections() {
    // DEFAULT doubles as the built-once flag.
    if (DEFAULT) return;
    DottedAddress* group = ProjectionGroup();

    IDENTITY = new ProjectionSpec("IDENTITY", true, true);
    IDENTITY->Set(PROJ_IDENTITY, 0, 0, 0, 0);
    group->AddChild(IDENTITY->GetAddress());
    group->AddChild(UtmGroup());
    group->AddChild(MercatorGroup());
    group->AddChild(PolarGroup());

    for (int k = 1; k <= 60; ++k) {
        // The buffer is reused on each pass, so the name is passed as not static, unlike the
        // literals used for the other specs.
        char name[16];
        std::snprintf(name, sizeof name, "ZONE%d", k);
        ProjectionSpec* zone = new ProjectionSpec(name, false, true);
        // Gives the middle longitude of each six-degree zone: zone 1 is -177, zone 31 is 3 and
        // zone 60 is 177.
        zone->Set(PROJ_UTM, 6.0 * k - 183.0, 0, 0, 0);
        UtmGroup()->AddChild(zone->GetAddress());
        // The table is indexed by zone number, so entries start at 1, not 0.
        UtmZoneTable[k] = zone;
    }

    DEFAULT = new ProjectionSpec("DEFAULT", true, true);
    DEFAULT->Set(PROJ_MERCATOR, 0, 0, 0, 0);
    MercatorGroup()->AddChild(DEFAULT->GetAddress());

    NORTH = new ProjectionSpec("NORTH", true, true);
    NORTH->Set(PROJ_POLAR, 0, 90, 0, 0);
    SOUTH = new ProjectionSpec("SOUTH", true, true);
    SOUTH->Set(PROJ_POLAR, 0, -90, 0, 0);
    PolarGroup()->AddChild(NORTH->GetAddress());
    PolarGroup()->AddChild(SOUTH->GetAddress());
}
