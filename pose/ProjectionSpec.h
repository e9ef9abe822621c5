// ProjectionSpec: a named projection in the naming tree (below "PROJECTION")
// that owns its MapProjection descriptor, and the read-only standard set:
// IDENTITY, UTM.ZONE1 .. UTM.ZONE60, MERCATOR.DEFAULT, POLAR.NORTH and
// POLAR.SOUTH.  GCTP keeps one parameter set per projection family, so a
// spec must be activated before its transforms are used (see Project).
#ifndef KV_POSE_PROJECTIONSPEC_H
#define KV_POSE_PROJECTIONSPEC_H

#include <memory>
#include "pose/Addressable.h"
#include "pose/MapProjection.h"

class ProjectionSpec : public Addressable {
public:
    // Binds a new, parentless node named name (null: unnamed); the caller
    // links the node under a group.
    ProjectionSpec(const char* name, bool nameIsStatic, bool readOnly);
    // Clears ActiveProjection when it is this spec.
    ~ProjectionSpec() override;

    // Kind 1 builds a UTM descriptor from longitude p0 and latitude p1 (p2, p3
    // ignored); 2 Mercator and 3 polar stereographic store centre longitude,
    // centre (true-scale) latitude, false easting, false northing; 0 keeps
    // the kind and the values only.
    void Set(int kind, double p0, double p1, double p2, double p3);
    // The descriptor's kind; 4 when there is none.
    int Kind() const;
    const MapProjection* Descriptor() const { return descriptor.get(); }
    bool IsReadOnly() const { return readOnly; }

    // Makes this spec's transform current.  Answers false, doing nothing,
    // when it already is and force is false; otherwise true once GCTP took
    // the parameters, false when GCTP refused them (see LastStatus; the spec
    // is then not the active one).
    bool Activate(bool force);
    // Degrees in, metres out, by the spec last activated in its family; does
    // not activate.  Answers GCTP's status: 0 ok, else nothing is written
    // and the status says why (StatusText); a spec whose activation GCTP
    // refused answers that refusal.
    long Forward(double lon, double lat, double* x, double* y) const;
    // Metres in, degrees out; as Forward.
    long Inverse(double x, double y, double* lon, double* lat) const;
    // The two-step sequence in one call: Activate(false), then Forward or
    // Inverse.  Per-point loops may call these; activation is free when the
    // spec is already active.
    long Project(double lon, double lat, double* x, double* y);
    long Unproject(double x, double y, double* lon, double* lat);
    // GCTP's status of the last activation (0 = accepted).
    long LastStatus() const { return activationStatus; }
    // A readable reason for a non-zero status of this layer.
    static const char* StatusText(long status);

    // Users that keep the spec (objects, the scene) count themselves here so
    // that "kv projection delete" refuses a spec still in use.
    void AddUser() { ++users; }
    void RemoveUser() { if (users > 0) --users; }
    bool InUse() const { return users > 0; }

    // Builds the standard set once and links it under "PROJECTION"; later
    // calls do nothing.  Every user calls it before looking a projection up.
    static void CreateStandardProjections();
    static bool StandardProjectionsExist() { return DEFAULT != nullptr; }

    // The standard specs (null until CreateStandardProjections).
    static ProjectionSpec* IDENTITY;
    static ProjectionSpec* DEFAULT;
    static ProjectionSpec* NORTH;
    static ProjectionSpec* SOUTH;

private:
    std::unique_ptr<MapProjection> descriptor;
    bool readOnly;
    long activationStatus = 0;
    int users = 0;
};

// Status of a transform refused by this layer rather than by GCTP: the spec
// has no descriptor or its kind has no transform.
const long ProjectionNoTransform = -1;

// The naming groups below "PROJECTION" (built with the standard set).
DottedAddress* UtmGroup();
DottedAddress* MercatorGroup();
DottedAddress* PolarGroup();

#endif
