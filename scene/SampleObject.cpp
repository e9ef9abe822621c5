// The sample object; see SampleObject.h.
#include "scene/SampleObject.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <new>

#include "core/DrawContext.h"
#include "core/Messages.h"
#include "core/TclHost.h"
#include "core/Vec3.h"
#include "pose/PoseState.h"
#include "scene/Extent.h"

namespace {
// Draws a small arrow that turns into its direction of travel and leaves a trail, and stores its
// origin in a short text file. StateChanged drives the motion: a new position joins the trail, is
// compared with the mean of the ten before it to get pitch and heading, and then enters the
// history. The title and origin helpers take stream and origin from the caller, and RulerPost
// writes its file through one of them.
const float Pi = 3.1415927f;

// The dominant eye as the script set it (1 when it cannot be read).
int DominantEye() {
    // Stays 1 without an interpreter, without the variable, or when its value is no integer; the
    // null interpreter passed below keeps Tcl from leaving an error message.
    int eye = 1;
    if (TclHost::Interp) {
        Tcl_Obj* v = Tcl_GetVar2Ex(TclHost::Interp, "dominantEye", nullptr, TCL_GLOBAL_ONLY);
        if (v) Tcl_GetIntFromObj(nullptr, v, &eye);
    }
    return eye;
}

// The arrow's lines, two ends each: across, along +y, the head's two
// barbs, and the upright tick at the tail.
const float kArrow[][3] = {
    {5, 0, 0},  {-5, 0, 0}, {0, 10, 0}, {0, -10, 0}, {-2, 8, 0},
    {0, 10, 0}, {2, 8, 0},  {0, 10, 0}, {0, -8, 2},  {0, -8, -2},
};
}  // namespace

SampleObject::SampleObject() : Object(false, ObjectPickMask), trail(30, 2.0f) {
    // Until ten positions have come in, these zeros count in the mean and pull it towards the
    // scene origin.
    for (auto& p : history) p[0] = p[1] = p[2] = 0.0f;
    state = new (std::nothrow) ObjectPoseState(this, nullptr, OrientationEuler);
}

SampleObject::~SampleObject() = default;

Object* SampleObject::Create() { return new (std::nothrow) SampleObject(); }

const ObjectTypeRecord* SampleObject::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::SampleObject);
    return record;
}

int SampleObject::Load(FILE* stream) {
    if (!stream) stream = input;
    if (!stream) return 0;
    return ReadTitleAndOrigin(stream, GetFileName(), geoRef);
}

// Fills v completely even on failure: "1 2 x" gives 1, 2, 0 and false. The second check is needed
// because fscanf accepts "nan" and "inf" as numbers.
bool SampleObject::ReadFinitePoint(FILE* stream, float v[3]) {
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    bool whole = true;
    for (int k = 0; k < 3; ++k) v[k] = 0.0f;
    for (int k = 0; k < 3 && whole; ++k)
        if (std::fscanf(stream, "%f", &v[k]) != 1) v[k] = 0.0f, whole = false;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(v[k])) v[k] = 0.0f, whole = false;
    return whole;
}

// A bad origin is reported but still returns 0, so loading goes on.
int SampleObject::ReadTitleAndOrigin(FILE* stream, const char* fileName, double origin[3]) {
    char title[160];
    float v[3] = {0.0f, 0.0f, 0.0f};
    const bool whole = std::fgets(title, sizeof title, stream) != nullptr && ReadFinitePoint(stream, v);
    if (!whole) {
        std::fprintf(stderr,
                     "%s: the origin needs three finite numbers after the title line; "
                     "0 is used instead\n",
                     fileName ? fileName : "");
        Messages::Warn("", "the origin needs three finite numbers after the title line; 0 is used instead");
    }
    origin[0] = v[0];
    origin[1] = v[1];
    origin[2] = v[2];
    return 0;
}

int SampleObject::WriteTitleAndOrigin(FILE* stream, const std::string& title, const double origin[3],
                                      const char* lead) {
    if (!stream) return 1;
    const CNumbersScope cNumbers;
    // The reader skips at most 159 characters of the title line.
    std::string line = title.substr(0, 150);
    // A line break inside a name would end the title early and push the origin off its line. The
    // unsigned cast keeps bytes above 127, as in UTF-8 names, from counting as negative and being
    // blanked.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    // Seventeen significant digits are enough to give back the same double; lead, when given,
    // stands before the origin on its line.
    std::fprintf(stream, "%s\n%s%s%.17g %.17g %.17g\n", line.c_str(), lead ? lead : "", lead ? " " : "", origin[0],
                 origin[1], origin[2]);
    return std::ferror(stream) ? 1 : 0;
}

int SampleObject::Write(FILE* stream) {
    const char* name = GetName();
    return WriteTitleAndOrigin(stream ? stream : output, std::string("SampleObject ") + (name ? name : ""), geoRef);
}

void SampleObject::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    progress = 0;
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_LIGHTING);
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_LINES);
    for (const float* v : kArrow) glVertex3fv(v);
    glEnd();
    // The trail is in scene coordinates.
    context.EnterScene();
    trail.Draw(context);
}

// Covers the arrow, (-5, -10, -2) to (5, 10, 2) in its own coordinates, and leaves the trail out.
bool SampleObject::GetExtent(double out[6]) {
    Extent arrow;
    for (const float* v : kArrow) arrow.Add(v[0], v[1], v[2]);
    return BodyExtent(arrow.lo, arrow.hi, out);
}

bool SampleObject::DrawProgressive(int eye, const DrawContext& context) {
    DrawInteractive(0.0f, context);
    // Must follow DrawInteractive, which sets progress back to 0.
    if (eye == 2 || eye == DominantEye()) progress = 1;
    return true;
}

void SampleObject::StateChanged(PosableStateBase* changed, PoseMask mask) {
    if ((mask & PosePosition) && state) {
        const float* current = state->GetPosition(PoseCurrentPosition);
        if (current) {
            float p[3] = {current[0], current[1], current[2]};
            trail.Add(p);
            float m[3] = {0.0f, 0.0f, 0.0f};
            for (int c = 0; c < 3; ++c) {
                for (const auto& h : history) m[c] += h[c];
                m[c] *= 0.1f;
            }
            float d[3] = {p[0] - m[0], p[1] - m[1], p[2] - m[2]};
            float length = vec3::Length(d);
            // Standing on the mean leaves the direction undefined: keep it.
            if (length > 0.0f) {
                // Measured from +y, where the arrow points, towards +x: a step along +x gives 90
                // degrees.
                float heading = std::atan2(d[0], d[1]) * 180.0f / Pi;
                // Rounding can push the quotient just past 1, where asin would return NaN.
                float ratio = std::fmax(-1.0f, std::fmin(1.0f, d[2] / length));
                // Climbing gives a negative pitch: d = (3, 0, 4) has length 5 and ratio 0.8, so
                // about -53 degrees.
                float pitch = std::asin(ratio) * -180.0f / Pi;
                state->SetPitchHeading(pitch, heading, PoseCurrentOrientation);
            }
            // Shifted only after the mean is taken, so the new position is compared with earlier
            // ones and not with itself; the oldest drops out and the newest goes to index 9.
            for (int i = 0; i < 9; ++i)
                for (int c = 0; c < 3; ++c) history[i][c] = history[i + 1][c];
            for (int c = 0; c < 3; ++c) history[9][c] = p[c];
        }
    }
    Object::StateChanged(changed, mask);
}
