// The object base class: keyword loop, naming, placement, projection choice,
// saving, picking and the shared text commands.  The texture operations are
// in ObjectTexture.cpp.
#include "core/FileExtension.h"
#include "core/TclWords.h"
#include "scene/Object.h"

#include <climits>
#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/Messages.h"
#include "core/PickHost.h"
#include "core/TclHost.h"
#include "core/Vec3.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/Matrix4.h"
#include "pose/ProjectionSpec.h"
#include "scene/Extent.h"
#include "scene/Scene3D.h"
#include "scene/SceneFrame.h"
#include "pose/TranslatableState.h"
#include "pose/UtmZoneTable.h"
#include "scene/VerticalScale.h"

// Carries an object from its file into the scene and back. Read opens the file, Load passes each
// header line to HandleKeyword, which settles the projection and geoRef, and the object then gets
// its name and its place in the object group. Data is held relative to geoRef, and PlaceAt turns
// geoRef less the scene's origin into the pose position that the world bounds add again. Save
// finds a free name when there is none and lets Write fill the output. SelectedObject carries a
// menu or button pick to TellSelected, which uses it up.
Object* Object::SelectedObject = nullptr;
int Object::NextObjectId = 0;
// HandleKeyword switches on the position in this table (0 PROJECT, 1 LOCAL_ORIGIN, 2 REVERSED_XY),
// so the order here and the cases there must change together.
const char* const Object::BaseKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", nullptr};

Object::Object(bool makeDefaultState, PickMask pickMask)
    : PosableStateUser(nullptr), Pickable(pickMask), id(NextObjectId++) {
    SetKeywords(BaseKeywords);
    if (makeDefaultState) state = new TranslatableState(this, nullptr);
}

Object::~Object() {
    if (SelectedObject == this) SelectedObject = nullptr;
    // A stream asks for a following window when it is made; one refused
    // while loading must not leave that request behind.
    if (Scene3D* scene = Scene3D::Instance()) scene->FollowWindows().Drop(this);
    // Gives back the use that SetProjection counted for this object.
    if (projection) projection->RemoveUser();
    // The PosableStateUser part deletes the state (and with it our node).
}

const ObjectTypeRecord* Object::RegisterType(const char* className, const char* typeName,
                                             ObjectFactory factory, const char* menuSpec) {
    return ObjectTypeRegistry::Register(className, typeName, factory, menuSpec);
}

const char* Object::ClassNameOfRecord() {
    const ObjectTypeRecord* r = GetTypeRecord();
    return (r && r->className) ? r->className : "";
}

// ---- text commands ----

int Object::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1 || !argv) return PosableStateUser::Tell(argc, argv, interp);
    std::string word = Tcl_GetString(argv[0]);
    InputMediator& windows = WindowEventMediator();
    if (word == "hide") {
        Hide();
        windows.PostEvent(EventCode::SceneChanged());
        return TCL_OK;
    }
    if (word == "show") {
        Show();
        windows.PostEvent(EventCode::SceneChanged());
        return TCL_OK;
    }
    if (word == "info") {
        Explain(nullptr, 0);
        return TCL_OK;
    }
    if (word == "reload") {
        if (Scene3D* scene = Scene3D::Instance()) scene->ReloadObject(this);
        return TCL_OK;
    }
    if (word == "delete") {
        MarkForDeletion();
        return TCL_OK;
    }
    if (word == "wireframe") {
        if (argc > 1) {
            int n = 0;
            // The mode is kept in an unsigned char, hence the limit of 255. Without an argument
            // the word changes nothing and only answers the mode in force.
            if (!TclWholeNumber(interp, argc, argv, 1, 0, 255, "?<mode>?", n)) return TCL_ERROR;
            wireframe = static_cast<unsigned char>(n);
            windows.PostEvent(EventCode::SceneChanged());
        }
        Tcl_SetObjResult(interp, Tcl_NewIntObj(wireframe));
        return TCL_OK;
    }
    return PosableStateUser::Tell(argc, argv, interp);
}

int Object::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "hide show info reload delete wireframe list", (char*)nullptr);
    return TCL_OK;
}

void Object::RequestRedraw() { WindowEventMediator().PostEvent(EventCode::PosableChanged()); }

int Object::TellAndRedraw(int answer, int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    // A negative answer means that the caller did not know the word, which then goes to the shared
    // commands. An error of the caller's own is passed on without a redraw.
    if (answer < 0) return Object::Tell(argc, argv, interp);
    if (answer == TCL_OK) RequestRedraw();
    return answer;
}

void Object::StateChanged(PosableStateBase* changed, PoseMask mask) {
    (void)changed;
    (void)mask;
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
}

// ---- placement ----

void Object::SetGeoRefOrigin(const double o[3]) { PlaceAt(geoRef, o); }

// The difference is taken in double and only then narrowed to float. Near 6500000 a float moves in
// steps of 0.5, so a point at 6500000.25 with the origin at 6500000 gives 0.25 here but would give
// 0 if each were narrowed first.
void Object::PlaceAt(const double point[3], const double o[3]) {
    if (!state) return;
    float p[3] = {static_cast<float>(point[0] - o[0]), static_cast<float>(point[1] - o[1]),
                  static_cast<float>(point[2] - o[2])};
    state->SetPosition(p[0], p[1], p[2], PoseCurrentPosition);
    state->SetPosition(p[0], p[1], p[2], PoseHome | PosePosition);
}

// Deletes old once its id is taken over, so the caller must not use old afterwards, and old must
// not be this object.
void Object::TakeIdFrom(Object* old) {
    if (!old) return;
    id = old->id;
    delete old;
}

void Object::GetLocalBounds(double out[6]) const {
    for (int i = 0; i < 6; ++i) out[i] = localBounds[i];
}

void Object::GetGeoRef(double out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = geoRef[i];
}

void Object::SetGeoRef(const double in[3]) {
    for (int i = 0; i < 3; ++i) geoRef[i] = in[i];
}

void Object::GetWorldBounds(double out[6]) {
    GetLocalBounds(out);
    MoveBoundsToPosition(out);
}

// Bounds hold the y pair first, then x, then z, while the position is x, y, z; hence p[1] goes to
// the first pair. Position (10, 20, 5) moves {0, 1, 0, 2, 0, 3} to {20, 21, 10, 12, 5, 8}. Without
// a state the bounds stay as they are.
void Object::MoveBoundsToPosition(double bounds[6]) {
    const float* p = state ? state->GetPosition(PoseCurrentPosition) : nullptr;
    if (!p) return;
    bounds[0] += p[1];
    bounds[1] += p[1];
    bounds[2] += p[0];
    bounds[3] += p[0];
    bounds[4] += p[2];
    bounds[5] += p[2];
}

void Object::GetPosePosition(double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    const float* p = state ? state->GetPosition(PoseCurrentPosition) : nullptr;
    if (!p) return;
    for (int i = 0; i < 3; ++i) out[i] = p[i];
}

double Object::GetPoseScale() {
    double s = state ? state->GetScale(PoseCurrentScale) : 1.0;
    // A scale of zero is answered as 1, so BodyExtent does not shrink the body to a point.
    return s == 0.0 ? 1.0 : s;
}

bool Object::GetExtent(double out[6]) {
    GetLocalBounds(out);
    return true;
}

bool Object::SceneBoxAsExtent(const Extent& box, double out[6]) {
    double at[3];
    GetPosePosition(at);
    return box.ToBoundsFrom(at, out);
}

// Turns and scales the eight corners of the body's box and boxes the result. The position is left
// out on purpose, because GetWorldExtent adds it afterwards.
bool Object::BodyExtent(const double lo[3], const double hi[3], double out[6]) {
    // The turns the pose applies before drawing (ObjectPoseState::Apply).
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Orientation* o = state ? state->GetOrientation(PoseCurrentOrientation) : nullptr;
    const bool aboutAxis = o && o->kind == OrientationAngleAxis;
    // The order of the three turns matters, since turns about different axes do not commute; it
    // has to match the order in which the pose applies them.
    if (o && o->kind == OrientationEuler) {
        Matrix4::Rotate(m, -o->vector[1], 2);
        Matrix4::Rotate(m, -o->vector[0], 0);
        Matrix4::Rotate(m, o->vector[2], 1);
    }
    const double scale = std::fabs(GetPoseScale());
    Extent box;
    double reach = 0.0;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner, bit 0 for x, bit 1 for y and bit 2 for z: i = 5 takes
        // hi x, lo y and hi z.
        const double c[3] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
        reach = std::max(reach, vec3::Length(c));
        double p[3];
        for (int r = 0; r < 3; ++r) p[r] = scale * (m[r] * c[0] + m[4 + r] * c[1] + m[8 + r] * c[2]);
        box.Add(p[0], p[1], p[2]);
    }
    // A turn about any axis: the ball that holds the body in every turn.
    if (aboutAxis) {
        // The corners added above were not turned in this case, so they are dropped. For a body
        // reaching to (1, 5, 1) reach is the square root of 27, about 5.2, and at scale 1 the box
        // runs from -5.2 to 5.2 on each axis.
        box = Extent();
        box.Add(-scale * reach, -scale * reach, -scale * reach);
        box.Add(scale * reach, scale * reach, scale * reach);
    }
    return box.ToBounds(out);
}

bool Object::GetWorldExtent(double out[6]) {
    if (!GetExtent(out)) return false;
    MoveBoundsToPosition(out);
    return true;
}

// ---- reading ----

int Object::Read() {
    if (!OpensItsOwnFile() && OpenForLoad(nullptr) != 0) return 1;
    // Closing and naming follow whatever Load answers, so after a failed load the object still has
    // its name and its node; the answer alone tells the caller of the failure.
    int r = Load(input);
    CloseInput();
    NameAfterFile();
    return r;
}

void Object::NameAfterFile() {
    std::string name = GetName() ? GetName() : "";
    // Dots become underscores because the name is one part of a dotted address: "line.v2" is
    // entered as "line_v2".
    for (char& c : name)
        if (c == '.') c = '_';
    // Called by its qualified name, since Object::SetName would also do the address work that
    // follows here.
    Persistence::SetName(name.c_str());
    if (state) {
        state->SetAddress(name.c_str(), true);
        if (DottedAddress* node = state->GetAddress()) ObjectGroup()->AddChild(node);
    }
}

// Reads the header only, through ReadLine, and ignores stream. HandleKeyword answers 0 to go on,
// -1 when the header is complete and 1 on an error. A file that ends before that also gives 0 but
// sets endedInHeader, so a loader that needs data must ask RefuseCutHeader as well.
int Object::Load(FILE* stream) {
    (void)stream;
    std::printf("Loading %s ... \n", GetFileName() ? GetFileName() : "");
    std::fflush(stdout);
    endedInHeader = false;
    for (;;) {
        char** fields = ReadLine(true, true);
        if (!fields) {
            endedInHeader = true;
            return 0;
        }
        int index = LookupKeyword(fields[0], true);
        if (index < 0) {
            std::fprintf(stderr, "Unexpected keyword %s.\n", fields[0]);
            Messages::Refuse("", std::string("Unexpected keyword ") + fields[0]);
            return 1;
        }
        int r = HandleKeyword(index, fields);
        if (r == -1) return 0;
        if (r == 1) return 1;
    }
}

int Object::RefuseCutHeader() {
    if (!endedInHeader) return 0;
    std::fprintf(stderr, "%s holds no object: the file ends in its header.\n", GetFileName() ? GetFileName() : "");
    Messages::Refuse("", "holds no object: the file ends in its header");
    return 1;
}

// The base class has no file format. Answering 1 makes Save fail and, if no other error was set,
// report that this class cannot be written.
int Object::Write(FILE* stream) {
    (void)stream;
    return 1;
}

std::string Object::GetExtension() {
    const char* file = GetFileName();
    // The extension of the object's own file comes first, without its dot; the type name serves
    // only when there is no file name or it has no extension.
    if (file) {
        const char* dot = FileExtension::DotIn(file);
        if (dot) return dot + 1;
    }
    const ObjectTypeRecord* r = GetTypeRecord();
    return (r && r->typeName) ? r->typeName : "";
}

ProjectionSpec* Object::FindProjection(const char* name) {
    if (!name) return nullptr;
    ProjectionSpec::CreateStandardProjections();
    Addressable* found = ProjectionGroup()->FindAddressable(name);
    // The group of projections is searched first. If it has nothing by that name, or something
    // that is not a projection, the search starts again from the root; the cast below then leaves
    // either a projection or null.
    if (!dynamic_cast<ProjectionSpec*>(found)) found = AddressRoot()->FindAddressable(name);
    return dynamic_cast<ProjectionSpec*>(found);
}

void Object::SetProjection(ProjectionSpec* spec) {
    // Without this test, setting the same projection again would give up its use before taking it
    // anew.
    if (spec == projection) return;
    if (projection) projection->RemoveUser();
    projection = spec;
    if (projection) projection->AddUser();
}

namespace {
const char* FullNameOf(ProjectionSpec* spec) {
    DottedAddress* node = spec ? spec->GetAddress() : nullptr;
    const char* name = node ? node->FullName() : nullptr;
    return name ? name : "";
}
}  // namespace

// Reads three numbers from field i into geoRef (swapped when reversedXY).
// A number that is not finite would misplace this object and, as the first
// of a scene, every later one: the line is refused and geoRef kept.
bool Object::ReadOriginPoint(int& i, const char* keyword) {
    double point[3];
    NextDouble3(point, i, reversedXY);
    for (double v : point)
        if (!std::isfinite(v)) {
            std::fprintf(stderr, "Invalid origin on %s line: the numbers must be finite.\n", keyword);
            Messages::Refuse("", std::string("Invalid origin on ") + keyword + " line: the numbers must be finite");
            return false;
        }
    for (int k = 0; k < 3; ++k) geoRef[k] = point[k];
    return true;
}

// A conflict with the scene is a warning and not a failure: the object keeps the projection it
// asked for, and the load goes on.
void Object::AdoptProjection(ProjectionSpec* spec) {
    SetProjection(spec);
    Scene3D* scene = Scene3D::Instance();
    if (scene && scene->SetProjection(spec, false) != 0) {
        std::fprintf(stderr, "Warning: conflicting projections.\n");
        std::fprintf(stderr, "%s was requested, but %s is active.\n", FullNameOf(spec),
                     FullNameOf(scene->GetProjection()));
        Messages::Warn("", std::string("conflicting projections: ") + FullNameOf(spec) + " was requested, but " +
                               FullNameOf(scene->GetProjection()) + " is active");
    }
}

int Object::HandleKeyword(int index, char** fields) {
    int n = FieldCount();
    switch (index) {
        case 2:  // REVERSED_XY
            // Acts only on an origin read after it, so the line has to stand before LOCAL_ORIGIN
            // or PROJECT, both of which end the header here.
            reversedXY = true;
            return 0;
        case 1: {  // LOCAL_ORIGIN x y [z] [IN projection]
            int i = 1;
            // The count includes the keyword itself, so x and y make three fields.
            if (n < 3) {
                std::fprintf(stderr, "%s: LOCAL_ORIGIN needs x and y.\n", GetFileName() ? GetFileName() : "");
                Messages::Refuse("", "LOCAL_ORIGIN needs x and y");
                return 1;
            }
            if (!ReadOriginPoint(i, "LOCAL_ORIGIN")) return 1;
            if (n >= 6 && std::strcmp(fields[4], "IN") == 0) {
                ProjectionSpec* spec = FindProjection(fields[5]);
                if (!spec) {
                    std::fprintf(stderr, "Cannot find projection %s\n", fields[5]);
                    Messages::Refuse("", std::string("Cannot find projection ") + fields[5]);
                    return 1;
                }
                AdoptProjection(spec);
            }
            return -1;
        }
        case 0: {  // PROJECT projection|AUTO [CENTER lon lat [z]]
            if (n < 2) {
                std::fprintf(stderr, "Missing argument(s) on PROJECT line.  Should be\n");
                std::fprintf(stderr, "PROJECT <projection>\n");
                Messages::Refuse("", "Missing argument(s) on PROJECT line: it should be PROJECT <projection>");
                return 1;
            }
            // AUTO leaves the projection open. SelectProjection fills it in later, from the CENTER
            // longitude just below or, without a CENTER, from the first data point in ProjectXY.
            if (std::strcmp(fields[1], "AUTO") != 0) {
                ProjectionSpec* spec = FindProjection(fields[1]);
                if (!spec) {
                    std::fprintf(stderr, "Cannot find projection %s\n", fields[1]);
                    Messages::Refuse("", std::string("Cannot find projection ") + fields[1]);
                    return 1;
                }
                SetProjection(spec);
            }
            projectData = true;
            if (n > 2 && std::strcmp(fields[2], "CENTER") == 0) {
                int i = 3;
                if (!ReadOriginPoint(i, "PROJECT")) return 1;
                // Tells ProjectXY that projection and origin are settled, so that it takes neither
                // from the data.
                centerGiven = true;
                // Must come before the call of Project: geoRef[0] is still a longitude here, and
                // an answer of 0 guarantees that projection is not null.
                if (SelectProjection(static_cast<float>(geoRef[0])) != 0) return 1;
                double x = 0, y = 0;
                if (projection->Project(geoRef[0], geoRef[1], &x, &y) != 0) {
                    std::fprintf(stderr, "Cannot project the CENTER point %f %f\n", geoRef[0],
                                 geoRef[1]);
                    Messages::Refuse("", "Cannot project the CENTER point " + std::to_string(geoRef[0]) + " " +
                                             std::to_string(geoRef[1]));
                    return 1;
                }
                // Up to here geoRef held longitude and latitude; from now on it holds projected x
                // and y. The z value stays as it was read.
                geoRef[0] = x;
                geoRef[1] = y;
            }
            return -1;
        }
        default:
            std::printf("Invalid keyword%s\n", fields && fields[0] ? fields[0] : "");
            Messages::Refuse("", std::string("Invalid keyword ") + (fields && fields[0] ? fields[0] : ""));
            return 1;
    }
}

int Object::SelectProjection(float longitude) {
    // The object's own projection comes first, then the scene's, and only then the UTM zone of the
    // longitude, in degrees. By the usual grid 10.5 lies in zone 32, which spans 6 to 12 degrees
    // east.
    if (projection) return 0;
    Scene3D* scene = Scene3D::Instance();
    if (scene && scene->GetProjection()) {
        SetProjection(scene->GetProjection());
        return 0;
    }
    ProjectionSpec::CreateStandardProjections();
    ProjectionSpec* zone = UtmZoneForLongitude(longitude);
    if (!zone) {
        std::fprintf(stderr, "No UTM zone for longitude %f\n", longitude);
        Messages::Refuse("", "No UTM zone for longitude " + std::to_string(longitude));
        return 1;
    }
    SetProjection(zone);
    // The scene had no projection at this point. Offering it the zone lets later objects pick up
    // the same one instead of choosing by their own longitude.
    if (scene) scene->SetProjection(zone, false);
    return 0;
}

int Object::ProjectData(int n, float* xyz, bool once) {
    if (n < 1 || !projectData || !xyz) return 0;
    // ProjectXY wants x and y in separate arrays. They are copied back only after it succeeds, so
    // a failure leaves xyz unchanged, and z is not touched in either case.
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = xyz[3 * i];
        y[i] = xyz[3 * i + 1];
    }
    int r = ProjectXY(n, x.data(), y.data(), once);
    if (r != 0) return r;
    for (int i = 0; i < n; ++i) {
        xyz[3 * i] = x[i];
        xyz[3 * i + 1] = y[i];
    }
    return 0;
}

int Object::ProjectXY(int n, float* x, float* y, bool once) {
    // Having nothing to project counts as success, so data without a PROJECT line passes through
    // as it is.
    if (n < 1 || !projectData || !x || !y) return 0;
    if (!centerGiven) {
        // Without a CENTER the x of the first point is taken as the longitude that decides the
        // zone.
        int r = SelectProjection(x[0]);
        if (r != 0) return r;
    }
    if (!projection) return 1;
    projection->Activate(false);
    // The GeoRef comes from the first point of the first projected batch
    // only: later batches must share that origin.
    if (!centerGiven && !geoRefFromData) {
        double gx = 0, gy = 0;
        projection->Forward(x[0], y[0], &gx, &gy);
        geoRef[0] = gx;
        geoRef[1] = gy;
        geoRef[2] = 0.0;
        geoRefFromData = true;
    }
    DottedAddress* node = projection->GetAddress();
    std::printf("Projecting using %s ... \n", node && node->GetName() ? node->GetName() : "");
    std::fflush(stdout);
    for (int i = 0; i < n; ++i) {
        double px = 0, py = 0;
        if (projection->Forward(x[i], y[i], &px, &py) != 0) continue;
        // The origin comes off while the value is still double, which keeps the fraction that a
        // float of the full coordinate would lose: 500123.4 less 500000 is stored as 123.4.
        x[i] = static_cast<float>(px - geoRef[0]);
        y[i] = static_cast<float>(py - geoRef[1]);
    }
    // After this, later calls return at the top without projecting. A loader that hands over its
    // points in several batches must therefore pass once as false until the last one.
    if (once) projectData = false;
    return 0;
}

// ---- naming ----

int Object::SetName(const char* newName) {
    // A node that exists is renamed below and stays where it is in the tree; only a new one has to
    // be put into the object group.
    bool hadNode = state && state->GetAddress();
    std::string name = newName ? newName : "";
    for (char& c : name)
        if (c == '.') c = '_';
    // Qualified, or the method would call itself. It runs before the test of state, so an object
    // without one still gets its name although the answer is 1.
    Persistence::SetName(name.c_str());
    if (!state) return 1;
    if (hadNode) {
        state->GetAddress()->SetName(name.c_str(), true);
    } else {
        state->SetAddress(name.c_str(), true);
        if (DottedAddress* node = state->GetAddress()) ObjectGroup()->AddChild(node);
    }
    return 0;
}

// ---- saving ----

std::string Object::NewSaveName(const char* dir) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string base = dir ? dir : "";
    // The script names the scene's folder without its '/'.
    if (!base.empty() && base.back() != '/') base += '/';
    base += ClassNameOfRecord();
    std::string suffix;
    const char* name = GetName();
    // Two leading letters are required because the last letter of the run is dropped below:
    // "line12" has a run of 4 and gives "_lin", while "a7" adds nothing.
    if (name && std::isalpha(static_cast<unsigned char>(name[0])) &&
        std::isalpha(static_cast<unsigned char>(name[1]))) {
        size_t run = 0;
        while (name[run] && std::isalpha(static_cast<unsigned char>(name[run]))) ++run;
        suffix = "_" + std::string(name, run - 1);
    }
    suffix += "." + GetExtension();
    char counter[5] = "0000";
    // The counter runs in base 36 over four places, filled from the right: n = 35 gives "000z" and
    // n = 36 gives "0010". That allows 1679616 names for each base and suffix.
    for (long n = 0; n < 36L * 36 * 36 * 36; ++n) {
        long v = n;
        for (int k = 3; k >= 0; --k) {
            counter[k] = digits[v % 36];
            v /= 36;
        }
        std::string candidate = base + counter + suffix;
        struct stat info;
        // Only a name known not to exist is free.
        if (stat(candidate.c_str(), &info) != 0 && errno == ENOENT) return candidate;
    }
    // The empty string tells Save that no candidate was found to be free.
    return "";
}

int Object::Save(const char* dir) {
    std::string target;
    // Remembered now because SetFilePath below gives the object a path, and a failed save has to
    // take back only a path made here.
    const bool hadFile = GetFileName() != nullptr;
    if (hadFile) {
        target = GetFullPath();
    } else {
        target = NewSaveName(dir);
        if (target.empty()) {
            std::fprintf(stderr, "Can't save, no free file name in %s\n", dir ? dir : "");
            SetSaveError(std::string("no free file name in ") + (dir && *dir ? dir : "."));
            return 1;
        }
        SetFilePath(target.c_str());
    }
    int r = OpenForSave(target.c_str());
    if (r == 0) {
        r = Write(output);
        // A failed writer leaves the old file as it was.
        if (CloseOutput(r == 0) != 0) r = 1;
        // A reason the writer or the closing has already given is more exact, so this general one
        // fills in only when there is none.
        if (r != 0 && SaveError().empty())
            SetSaveError(std::string(ClassNameOfRecord()) + " objects cannot be written to a file");
    }
    // Cleared only after the output has been closed without error, so a failed save leaves the
    // object marked as changed.
    if (r == 0) modified = 0;
    // An object that was never written keeps no file name that names nothing.
    if (r != 0 && !hadFile) SetFilePath(nullptr);
    return r;
}

int Object::SaveAs(const char* path) {
    const bool hadPath = GetFileName() != nullptr;
    const std::string previous = GetFullPath();
    // Save needs no folder, since the path has just been set. It also sees that path as the
    // object's own and does not undo it on failure, which is why the old one is put back here.
    int r = SetFilePath(path) != 0 ? 1 : Save(nullptr);
    // A failed save leaves the object's file where it was: a later reload
    // must not read some other file into this object.
    if (r != 0) SetFilePath(hadPath ? previous.c_str() : nullptr);
    return r;
}

// ---- the rest of the slots ----

void Object::Fuse(Object* other) { (void)other; }

void Object::SetVerticalScale(float value) { VerticalScale = value; }

void Object::RestartDraw() { progress = 0; }

std::string Object::ExplainHeader(const char* type, bool typeOnly) {
    std::string text = "Type:\t" + std::string(type ? type : "") + "\n";
    if (typeOnly) return text;
    text += "Name:\t" + std::string(GetName() ? GetName() : "") + "\n";
    const std::string path = GetFullPath();
    return text + "File:\t" + (path.empty() ? std::string("<none>") : path) + "\n";
}

std::string Object::ExplainGeoRef() const {
    char line[512];
    std::snprintf(line, sizeof line, "GeoRef:\t%f, %f, %f\n", geoRef[0], geoRef[1], geoRef[2]);
    std::string text = line;
    Scene3D* scene = Scene3D::Instance();
    ProjectionSpec* frame = scene ? scene->GetProjection() : nullptr;
    // The extra line appears only when the frame shows a northing other than the stored one;
    // otherwise it would repeat the numbers of the GeoRef line.
    if (frame && SceneFrame::ShownNorthing(frame, geoRef[0], geoRef[1]) != geoRef[1])
        text += "Place:\t" + SceneFrame::PositionText(frame, geoRef[0], geoRef[1], geoRef[2]) + "\n";
    return text;
}

void Object::Explain(const uint32_t* hits, int hitCount) {
    (void)hits;
    (void)hitCount;
    Scene3D* scene = Scene3D::Instance();
    if (!scene) return;
    scene->AppendObjectInfo(ExplainHeader(ClassNameOfRecord()).c_str(), false);
    scene->AppendObjectInfo(ExplainGeoRef().c_str(), false);
    scene->AppendObjectInfo(("Texture:" + ExplainTextureName() + "\n").c_str(), false);
    scene->AppendObjectInfo("--------------------\n", false);
}

void Object::Update() {}

void Object::PostMenu(InteractionEvent* event) {
    if (!event) return;
    std::string ident = event->source ? event->source->WidgetIdent() : "";
    EvalTclWords({"postObjectMenu", ident, ClassNameOfRecord(), GetName() ? GetName() : "",
                  std::to_string(event->x), std::to_string(event->y), ""});
    // TellSelected sends its word to the object remembered here.
    SelectedObject = this;
}

void Object::TextureChanged(TextureMap* texture) { (void)texture; }

int Object::AnswerGetAt(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    double x = 0, y = 0;
    // argv[0] is the command word, so two coordinates make three arguments. Both must read as
    // finite numbers, or the usage text is the answer.
    if (argc < 3 || !ReadFiniteDecimal(Tcl_GetString(argv[1]), x) || !ReadFiniteDecimal(Tcl_GetString(argv[2]), y)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: getat <x> <y>", -1));
        return TCL_ERROR;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%f", HeightAt(float(x), float(y), 0.0f));
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return TCL_OK;
}

float Object::HeightAt(float x, float y, float z) {
    (void)x;
    (void)y;
    (void)z;
    // The fixed answer of a type that has no heights of its own; getat then prints
    // -10000000.000000.
    return -1e7f;
}

// Sets a mark and frees nothing, so pointers to the object stay valid for now. DrawForPick passes
// over marked objects.
void Object::MarkForDeletion() { deletionMark = 1; }

// ---- picking ----

bool Object::Picked(int kind, InteractionEvent* event, const uint32_t* hits, int hitIndex) {
    (void)hitIndex;
    switch (kind) {
        case PickOnButton(1, PickSingleClick):
            // hits starts with its own length and the entries follow, so {2, 7, 9} is handed on as
            // the entries 7 and 9 with a count of 2.
            Explain(hits ? hits + 1 : nullptr, hits ? static_cast<int>(hits[0]) : 0);
            UserEventMediator().PostEvent(EventCode::ObjectSelected(),
                                          reinterpret_cast<intptr_t>(this), -1);
            return true;
        case PickOnButton(2, PickPress): {
            // The cast gives null when the event came from something that is no PickHost; the pick
            // is then answered as not handled.
            PickHost* host = event ? dynamic_cast<PickHost*>(event->source) : nullptr;
            if (!host) return false;
            host->LockViewTo(this);
            return true;
        }
        case PickOnButton(3, PickPress):
            SelectedObject = this;
            return true;
        default:
            return false;
    }
}

void Object::EnterOwnFrame(DrawContext& context) {
    // The order matters: the scene's matrix must be taken before the pose is applied and the
    // object's matrix after it. Callers save and restore the OpenGL matrix around this, as
    // DrawForPick does.
    context.TakeSceneMatrix();
    if (PosableStateBase* s = GetPosableState()) s->Apply();
    context.TakeObjectMatrix();
}

void Object::DrawForPick(const DrawContext& context) {
    if (visible && !deletionMark) {
        // DrawInteractive may move progress on. Putting the old value back keeps a pick from
        // disturbing a drawing that is being built up in steps.
        int savedProgress = progress;
        glPushMatrix();
        // glLoadName fails on an empty name stack, so this entry gives the drawing code one to
        // replace; it is popped again below.
        glPushName(0);
        pickDrawing = true;
        // A copy, because EnterOwnFrame stores matrices in the context and the caller's must stay
        // as it is for the next object.
        DrawContext own = context;
        EnterOwnFrame(own);
        DrawInteractive(0.5f, own);
        pickDrawing = false;
        progress = savedProgress;
        glPopName();
        glPopMatrix();
    }
    // Done for hidden and marked objects too, so a selection from an earlier pick does not outlast
    // a new one that hits nothing.
    SelectedObject = nullptr;
}

int Object::TellSelected(const char* word, Tcl_Interp* interp) {
    Object* selected = SelectedObject;
    // Cleared before the word is sent, so one selection serves one command, and a selection made
    // while that command runs is not wiped out afterwards. With nothing selected the word is
    // dropped and the answer is still TCL_OK.
    SelectedObject = nullptr;
    if (!selected) return TCL_OK;
    const char* words[1] = {word ? word : ""};
    return selected->TellStrings(1, words, interp);
}
