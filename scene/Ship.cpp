// The surface ship; see Ship.h.
#include "scene/Ship.h"
#include "core/FileCheck.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/Vec3.h"
#include "pose/PosableStateBase.h"
#include "scene/SampleObject.h"
#include "scene/Scene3D.h"
#include "scene/Solids.h"

namespace {
const double Pi = 3.14159265358979323846;
const double kHull[3] = {10, 80, 10};  // a unit cube stretched so
}

Ship::Ship() : Vehicle(60, 2.0f, 0, "Ship") {
    if (Scene3D* scene = Scene3D::Instance()) scene->FollowWindows().Queue(this, nullptr);
}

Object* Ship::Create() { return new (std::nothrow) Ship(); }

const ObjectTypeRecord* Ship::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Ship);
    return record;
}

int Ship::Load(FILE* stream) {
    // A null stream falls back to the object's own input; with neither, the answer is 0 and geoRef
    // stays as it was.
    if (!stream) stream = input;
    return stream ? SampleObject::ReadTitleAndOrigin(stream, GetFileName(), geoRef) : 0;
}

bool Ship::HoldsShip(const std::string& path) {
    FILE* file = FileCheck::OpenRegular(path);
    if (!file) return false;
    char title[160] = "";
    const bool read = std::fgets(title, sizeof title, file) != nullptr;
    std::fclose(file);
    if (!read) return false;
    const char* word = title + std::strspn(title, " \t");
    // The word must end after four letters: "Ship 2" matches, "Shipyard" does not. The cast keeps
    // isspace defined for bytes above 127.
    return std::strncmp(word, "Ship", 4) == 0 && (word[4] == '\0' || std::isspace(static_cast<unsigned char>(word[4])));
}

bool Ship::BodyBox(double lo[3], double hi[3]) const {
    // Sets both corners at once: hi becomes (5, 40, 5) and lo its negative, a box centred on the
    // origin.
    for (int a = 0; a < 3; ++a) lo[a] = -(hi[a] = kHull[a] / 2);
    return true;
}

void Ship::DrawBody(float detail) {
    (void)detail;
    glColor3f(0.5f, 0.5f, 0.5f);
    glPushMatrix();
    glScaled(kHull[0], kHull[1], kHull[2]);
    Solids::Cube(1.0);
    glPopMatrix();
}

void Ship::Moved(const float p[3]) {
    const double d[3] = {double(p[0]) - previous[0], double(p[1]) - previous[1],
                         double(p[2]) - previous[2]};
    // Stored before the early return below, so each move is measured from the last position
    // reported, and the first one from (0, 0, 0).
    for (int c = 0; c < 3; ++c) previous[c] = p[c];
    const double length = vec3::Length(d);
    // Standing still gives no direction of travel: keep the one we had.
    if (!(length > 0.0) || !std::isfinite(length) || !state) return;
    // With x first, the angle runs from +y, the hull's long axis, towards +x: a move of (1, 0, 0)
    // gives 90, and a purely vertical one gives 0.
    const double heading = std::atan2(d[0], d[1]) * 180.0 / Pi;
    // Climbing gives a negative pitch: (0, 3, 4) has length 5, so asin(0.8) becomes about -53
    // degrees. The clamp keeps a ratio rounded past 1 from making asin answer NaN.
    const double pitch = std::asin(std::clamp(d[2] / length, -1.0, 1.0)) * -180.0 / Pi;
    // The turn raises a notice without position bits: no recursion.
    state->SetPitchHeading(float(pitch), float(heading), PoseCurrentOrientation);
}
