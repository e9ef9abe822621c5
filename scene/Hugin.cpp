// The underwater vehicle; see Hugin.h.
#include "scene/Hugin.h"

#include <GL/gl.h>

#include <new>

#include "scene/SampleObject.h"
#include "scene/Scene3D.h"
#include "scene/Solids.h"

// An orange ellipsoid on top of Vehicle: loading fills only a title and geoRef, and the drawn
// shape and the box reported for it take their size from the same three factors.
Hugin::Hugin() : Vehicle(30, 0.5f, 0, "Hugin") {
    if (Scene3D* scene = Scene3D::Instance()) scene->FollowWindows().Queue(this, nullptr);
}

Object* Hugin::Create() { return new (std::nothrow) Hugin(); }

const ObjectTypeRecord* Hugin::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Hugin);
    return record;
}

int Hugin::Load(FILE* stream) {
    if (!stream) stream = input;
    return stream ? SampleObject::ReadTitleAndOrigin(stream, GetFileName(), geoRef) : 0;
}

namespace {
const double kHuginStretch[3] = {1, 5, 1};
}

bool Hugin::BodyBox(double lo[3], double hi[3]) const {
    // hi is assigned first and lo takes its negative, so the box runs from (-1, -5, -1) to (1, 5,
    // 1), the limits of the unit sphere after glScaled.
    for (int a = 0; a < 3; ++a) lo[a] = -(hi[a] = kHuginStretch[a]);
    return true;
}

void Hugin::DrawBody(float detail) {
    (void)detail;
    glColor3f(1.0f, 0.2f, 0.0f);
    glPushMatrix();
    glScaled(kHuginStretch[0], kHuginStretch[1], kHuginStretch[2]);
    Solids::Sphere(1.0, 10, 10);
    glPopMatrix();
}
