// kv projection: the script's access to the named map projections.
#include "shell/KvSubcommands.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pose/AddressGroups.h"
#include "pose/ProjectionSpec.h"
#include "core/NumberReaders.h"
#include "shell/KvAddress.h"
#include "shell/KvCommand.h"

namespace {

// Runs the projection operations on ProjectionSpec objects kept in the naming tree. KvProjection
// handles the three-word forms first; for the rest it ensures the standard projections exist,
// resolves the name, checks the operation's word count and then lists, creates, transforms or
// deletes. Create validates its input before it makes a spec, and a transform's numbers reach the
// result only if the status is zero and both are finite. Failures answer TCL_ERROR with a message
// in the Tcl result.
const char* const ProjectionUsage =
    "Incorrect use of projection subcommand.  Usage options:\n"
    "kv projection init\n"
    "kv projection apply <name> <longitude> <latitude>\n"
    "kv projection invert <name> <easting> <northing>\n"
    "kv projection create <parent> <newname> <type> <center_long> <center_lat>\n"
    "kv projection delete <name>\n"
    "kv projection list [<name>]\n";

int Usage(Tcl_Interp* interp) {
    // Tcl_AppendResult adds to whatever the result already holds, so it is cleared first, here and
    // before the other messages.
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, ProjectionUsage, nullptr);
    return TCL_ERROR;
}

bool Is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// Sets "<a> <b>" with six decimals each as the result.
void SetPair(Tcl_Interp* interp, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, "%lf %lf", a, b);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
}

// A transform refused by GCTP: the reason, never numbers.
int Refused(Tcl_Interp* interp, ProjectionSpec* spec, long status) {
    char code[32];
    std::snprintf(code, sizeof code, "%ld", status);
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "Projection ", spec->AddressName(), " failed: ",
                     ProjectionSpec::StatusText(status), " (status ", code, ").", nullptr);
    return TCL_ERROR;
}

// The kind a type word names, or -1.
int KindOfType(const char* type) {
    // The match is exact, including case: "utm" gives -1, which Create reports as an invalid type.
    if (Is(type, "UTM")) return PROJ_UTM;
    if (Is(type, "Mercator")) return PROJ_MERCATOR;
    if (Is(type, "Polar")) return PROJ_POLAR;
    return -1;
}

// Expects the eight words that KvProjection has counted: parent, name, type, longitude and
// latitude are words 3 to 7. Every check comes before the allocation, so a refused call leaves
// neither a spec nor a node behind.
int Create(Tcl_Interp* interp, Addressable* parent, Tcl_Obj* const objv[]) {
    const char* name = Tcl_GetString(objv[4]);
    const char* type = Tcl_GetString(objv[5]);
    int kind = KindOfType(type);
    if (kind < 0) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "Invalid projection type ", type,
                         ".  Must be UTM, Mercator, or Polar.\n", nullptr);
        return TCL_ERROR;
    }
    // A name with a dot, or none, could never be found again, nor deleted.
    if (std::strchr(name, '.') || !*name) {
        Tcl_ResetResult(interp);
        if (*name)
            Tcl_AppendResult(interp, "Invalid name ", name, ".  Name cannot contain dots.", nullptr);
        else
            Tcl_AppendResult(interp, "Invalid name: a name cannot be empty.", nullptr);
        return TCL_ERROR;
    }
    DottedAddress* parentNode = parent->GetAddress();
    // The parent was found by name but has no node of its own to hang a child on.
    if (!parentNode) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "Invalid projection: ", Tcl_GetString(objv[3]), nullptr);
        return TCL_ERROR;
    }
    double longitude = 0.0, latitude = 0.0;
    if (!ReadFiniteDecimal(Tcl_GetString(objv[6]), longitude) || !ReadFiniteDecimal(Tcl_GetString(objv[7]), latitude)) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "Invalid centre ", Tcl_GetString(objv[6]), " ", Tcl_GetString(objv[7]),
                         ".  Longitude and latitude must be finite numbers.\n", nullptr);
        return TCL_ERROR;
    }
    // GCTP knows zones 1 to 60 only: a spec of another zone could never be
    // used, so it is not made.
    long zone = kind == PROJ_UTM ? StandardUtmZone(longitude) : 1;
    if (zone < 1 || zone > 60) {
        // %f writes a huge longitude out in full, which can take over 300 digits; snprintf then
        // cuts the message to fit.
        char text[160];
        std::snprintf(text, sizeof text,
                      "Invalid UTM zone %ld for longitude %f.  Zones are 1 to 60 (longitude -180 to 180).\n",
                      zone, longitude);
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, text, nullptr);
        return TCL_ERROR;
    }
    ProjectionSpec* spec = new ProjectionSpec(name, false, false);
    spec->Set(kind, longitude, latitude, 0, 0);
    // The spec is linked before its full name is asked for, so that the name can reflect its place
    // below the parent. That name is the command's result, which lets a script use it in later
    // calls.
    parentNode->AddChild(spec->GetAddress());
    const char* full = spec->GetAddress()->FullName();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(full ? full : "", -1));
    return TCL_OK;
}

}  // namespace

int KvProjection(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    (void)kv;
    if (objc < 3) return Usage(interp);
    const char* op = Tcl_GetString(objv[2]);
    // Three words leave no room for a name, so only init and the bare list are valid. This list
    // shows the group's children as they stand, without creating the standard projections first.
    if (objc == 3) {
        if (Is(op, "init")) {
            ProjectionSpec::CreateStandardProjections();
            Tcl_ResetResult(interp);
            return TCL_OK;
        }
        if (Is(op, "list")) return KvListChildNames(interp, ProjectionGroup());
        return Usage(interp);
    }
    bool create = Is(op, "create"), apply = Is(op, "apply"), invert = Is(op, "invert");
    bool list = Is(op, "list"), remove = Is(op, "delete");
    if (!create && !apply && !invert && !list && !remove) return Usage(interp);

    // Done for each operation that takes a name, so a script can use a standard projection without
    // calling init.
    ProjectionSpec::CreateStandardProjections();
    const char* name = Tcl_GetString(objv[3]);
    // A leading dot searches from the root of the naming tree; other names are looked up below the
    // projection group.
    Addressable* thing = name[0] == '.' ? AddressRoot()->FindAddressable(name)
                                        : ProjectionGroup()->FindAddressable(name);
    ProjectionSpec* spec = dynamic_cast<ProjectionSpec*>(thing);
    // List and create accept any addressable, such as a group, while apply, invert and delete need
    // an actual projection. Past this test spec is not null for those three.
    if (!thing || ((apply || invert || remove) && !spec)) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "Invalid projection: ", name, nullptr);
        return TCL_ERROR;
    }

    if (list) {
        // Word counts are checked after the lookup, so an unknown name is reported as such even
        // when the count is wrong too.
        if (objc != 4) return Usage(interp);
        return KvListChildNames(interp, thing->GetAddress());
    }
    if (create) {
        if (objc != 8) return Usage(interp);
        return Create(interp, thing, objv);
    }
    if (apply || invert) {
        if (objc != 6) return Usage(interp);
        // For apply a and b are longitude and latitude, for invert easting and northing; the
        // output pair has the opposite meaning.
        double a = 0.0, b = 0.0;
        if (!ReadFiniteDecimal(Tcl_GetString(objv[4]), a) || !ReadFiniteDecimal(Tcl_GetString(objv[5]), b)) {
            Tcl_ResetResult(interp);
            Tcl_AppendResult(interp, "Invalid point ", Tcl_GetString(objv[4]), " ", Tcl_GetString(objv[5]),
                             ": the coordinates must be finite decimal numbers.", nullptr);
            return TCL_ERROR;
        }
        // The spec is activated before each transform, as another one may have been used since the
        // last call.
        spec->Activate(false);
        double outA = 0, outB = 0;
        long status = apply ? spec->Forward(a, b, &outA, &outB) : spec->Inverse(a, b, &outA, &outB);
        if (status) return Refused(interp, spec, status);
        // A zero status alone is not enough: an infinite or NaN coordinate is turned into an
        // error, so a script does not receive it as a number.
        if (!std::isfinite(outA) || !std::isfinite(outB)) {
            Tcl_ResetResult(interp);
            Tcl_AppendResult(interp, "Projection ", spec->AddressName(), " failed: the point ",
                             Tcl_GetString(objv[4]), " ", Tcl_GetString(objv[5]), " has no finite image.",
                             nullptr);
            return TCL_ERROR;
        }
        SetPair(interp, outA, outB);
        return TCL_OK;
    }
    // delete
    if (objc != 4) return Usage(interp);
    // Both conditions block deletion; when both hold, the message names read-only as the reason.
    if (spec->IsReadOnly() || spec->InUse()) {
        Tcl_ResetResult(interp);
        Tcl_AppendResult(interp, "Cannot delete ", name,
                         spec->IsReadOnly() ? " because it is read-only.\n" : " because it is in use.\n",
                         nullptr);
        return TCL_ERROR;
    }
    delete spec;
    Tcl_ResetResult(interp);
    return TCL_OK;
}
