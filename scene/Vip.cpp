// The instrument and platform marker; see Vip.h.
#include "scene/Vip.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <climits>
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <new>

#include "scene/SampleObject.h"
#include "scene/Solids.h"

// Reads, writes and draws a scene marker whose kind decides its shape. Load fills the kind and the
// origin from a file, and Write puts both back in the form Load reads. DrawBody and BodyBox each
// branch on the same kind, so a change to a drawn shape needs the matching change to its box. One
// script command shortens the visible trail, and other words pass on to Object.
Vip::Vip() : Vehicle(60, 0.5f, ObjectPickMask, nullptr) {
    SetName(("Vip_" + std::to_string(GetId())).c_str());
}

// A failed allocation gives a null pointer here rather than an exception.
Object* Vip::Create() { return new (std::nothrow) Vip(); }

const ObjectTypeRecord* Vip::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Vip);
    return record;
}

int Vip::Load(FILE* stream) {
    if (!stream) stream = input;
    if (!stream) return 0;
    char title[160];
    char word[64] = "";
    float v[3] = {0.0f, 0.0f, 0.0f};
    // The title is read first so that the scan for the kind word starts after it. If either is
    // missing, the word stays as it is and the origin is not read.
    bool whole = std::fgets(title, sizeof title, stream) != nullptr &&
                 std::fscanf(stream, "%63s", word) == 1;
    // The comparison is exact and case-sensitive: "platform" gives Other, as does the empty word
    // left by a failed read.
    kind = !std::strcmp(word, "PLATFORM") ? Platform : !std::strcmp(word, "INSTRUMENT") ? Instrument : Other;
    whole = whole && SampleObject::ReadFinitePoint(stream, v);
    if (!whole)
        Messages::RefusePrinted(
                        "%s: a vip file needs a title line, a kind and three finite numbers; "
                        "0 is used for what is missing\n",
                        GetFileName() ? GetFileName() : "");
    // The origin is set even after a refusal, and the return value is 0 either way, so the message
    // is the only sign of a bad file.
    for (int c = 0; c < 3; ++c) geoRef[c] = v[c];
    return 0;
}

int Vip::Write(FILE* stream) {
    const char* name = GetName();
    // Other keeps no record of the word it was read from, so a file that said BUOY is written back
    // as OTHER.
    const char* word = kind == Platform ? "PLATFORM" : kind == Instrument ? "INSTRUMENT" : "OTHER";
    // The kind word leads the line the origin is read from.
    return SampleObject::WriteTitleAndOrigin(stream ? stream : output, std::string("Vip ") + (name ? name : ""),
                                             geoRef, word);
}

int Vip::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 1 || !argv || std::strcmp(Tcl_GetString(argv[0]), "truncateTail"))
        return Object::Tell(argc, argv, interp);
    int index = 0;
    // A missing or unreadable index returns before the trail is touched. The range starts at
    // INT_MIN because negative values are allowed.
    if (argc < 2 || !ReadWholeNumber(Tcl_GetString(argv[1]), INT_MIN, INT_MAX, index)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("usage: truncateTail <index>", -1));
        return TCL_ERROR;
    }
    trail.SetVisibleLength(index);
    RequestRedraw();
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int Vip::ListCommands(Tcl_Interp* interp) {
    // The null that ends the variable argument list is cast so that it is passed as a pointer.
    Tcl_AppendResult(interp, "truncateTail ", (char*)nullptr);
    return Object::ListCommands(interp);
}

bool Vip::BodyBox(double lo[3], double hi[3]) const {
    // The corners are left unset here, so a caller must test the result before using them.
    if (kind == Instrument) return false;
    if (kind == Other) {
        const double stretch[3] = {1, 4, 1};
        // Sets hi first and lo to its negative: axis 1 runs from -4 to 4, the unit sphere as
        // DrawBody stretches it.
        for (int a = 0; a < 3; ++a) lo[a] = -(hi[a] = stretch[a]);
        return true;
    }
    // The float's cylinder (radius 1.4) at z = -10 and the ball (radius 1)
    // at z = 30 bound the platform; mast and cone lie within.
    const double platformLo[3] = {-1.4, -1.4, -11.4}, platformHi[3] = {1.4, 1.4, 31};
    for (int a = 0; a < 3; ++a) lo[a] = platformLo[a], hi[a] = platformHi[a];
    return true;
}

void Vip::DrawBody(float detail) {
    if (kind == Instrument) return;
    glColor3f(0.7f, 1.0f, 1.0f);
    if (kind == Other) {
        glPushMatrix();
        glScaled(1, 4, 1);
        Solids::Sphere(1.0, 10, 10);
        glPopMatrix();
        return;
    }
    // The platform: a float, a mast, a cone on its side and a ball on top.
    glPushMatrix();
    glTranslated(0, 0, -10);
    Solids::Cylinder(1.4, detail);
    // Cancels the shift of -10, so the mast is drawn at the object's origin.
    glTranslated(0, 0, 10);
    glPushMatrix();
    // The scale thins the mast to a radius of 0.14. It sits inside its own push and pop so that
    // the later shifts stay unscaled.
    glScaled(0.1, 0.1, 7);
    Solids::Cylinder(1.4, 0.0f);
    glPopMatrix();
    glTranslated(0, 0, 10);
    glPushMatrix();
    // A quarter turn about y carries the z axis onto x, which lays the cone on its side.
    glRotated(90, 0, 1, 0);
    glScaled(0.5, 0.5, 0.5);
    Solids::Cone(0.0f);
    glPopMatrix();
    // Shifts add up: 10 for the cone and 20 more put the ball's centre at z = 30 and its top at
    // 31, the upper limit in BodyBox.
    glTranslated(0, 0, 20);
    Solids::Sphere(1.0, 10, 10);
    glPopMatrix();
}
