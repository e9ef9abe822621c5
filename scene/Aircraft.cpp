// The aircraft; see Aircraft.h.
#include "scene/Aircraft.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>

#include "core/DrawContext.h"
#include "core/Joystick.h"
#include "core/KeywordTable.h"
#include "pose/PoseState.h"
#include "scene/Solids.h"

namespace {
// Takes eight start values from a scene file, turns joystick events into rates and advances the
// aircraft one step at a time. HandleKeyword fills initial, Load copies it to current, HandleEvent
// only stores the rates, and Update adds them to current and passes the result to state. Write
// saves initial, so flying does not alter what is written. DrawInteractive and GetExtent both go
// through the one table of parts, which keeps the drawn body and its box in step.
constexpr const char* AircraftKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "AIRSPEED",
                                            "MAX_THRUST", "PITCH", "ROLL", "YAW", "X", "Y", "Z", nullptr};
static_assert(OpensWithObjectWords(AircraftKeywords), "the object's own words first");
// The value words, from AIRSPEED on, in the order of the values.
constexpr int kFirstValue = KeywordIndex(AircraftKeywords, "AIRSPEED");

// The body: unit spheres moved and stretched.
struct Part {
    float colour[3];
    double at[3];
    double scale[3];
};
const Part kParts[] = {
    {{1, 0, 0}, {0, 0, 0}, {1, 5, 0.75}},       // fuselage
    {{0, 0, 1}, {0, 1, 0}, {10, 0.5, 0.05}},    // wings
    {{0, 0, 1}, {0, -2.5, 1}, {0.05, 0.5, 1}},  // fin
    {{0, 0, 1}, {0, -2.5, 0}, {2, 1, 0.05}},    // tailplane
};
}

Aircraft::Aircraft(Joystick& joystick) : Object(false, ObjectPickMask), joystick(joystick) {
    SetFileType("AIRCRAFT", 1, 0);
    SetKeywords(AircraftKeywords);
    state = new (std::nothrow) ObjectPoseState(this, nullptr, OrientationEuler);
    // The destructor takes the aircraft out with the same -1. The joystick is held by reference,
    // so it must outlive the aircraft.
    joystick.Add(this, -1);
}

Aircraft::~Aircraft() { joystick.Remove(this, -1); }

Object* Aircraft::Create() { return new (std::nothrow) Aircraft(JoystickMediator()); }

const ObjectTypeRecord* Aircraft::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::Aircraft);
    return record;
}

int Aircraft::HandleKeyword(int index, char** fields) {
    static_assert(KeywordIndex(AircraftKeywords, "Z") - kFirstValue == Z_ &&
                      sizeof AircraftKeywords / sizeof AircraftKeywords[0] == kFirstValue + Values_ + 1,
                  "one value word for each value, in order");
    // AIRSPEED is word 3, so PITCH, word 5, lands in initial[2], which is Pitch_. Words outside
    // the values go to the base class.
    if (index < kFirstValue || index >= kFirstValue + Values_) return Object::HandleKeyword(index, fields);
    double v = 0.0;
    // The bound lies well inside the range of a float, so the narrowing below cannot overflow.
    if (FieldCount() < 2 || !ReadFileNumber(fields[1], v) || std::fabs(v) > 1.0e30) {
        Messages::RefusePrinted("%s needs one finite number\n", fields[0]);
        return 1;
    }
    initial[index - kFirstValue] = float(v);
    return 0;
}

int Aircraft::Load(FILE* stream) {
    (void)stream;
    if (Object::Load(input) != 0) return 1;
    for (int i = 0; i < Values_; ++i) current[i] = initial[i];
    return 0;
}

int Aircraft::Write(FILE* stream) {
    FILE* out = stream ? stream : output;
    if (!out || out != output || WriteHeader() != 0) return 1;
    const CNumbersScope cNumbers;  // read back with '.' whatever the locale
    std::fprintf(out, "LOCAL_ORIGIN %.17g %.17g %.17g\n", geoRef[0], geoRef[1], geoRef[2]);
    // Nine significant digits bring a float back exactly, as seventeen do for the doubles of the
    // origin.
    for (int i = 0; i < Values_; ++i) std::fprintf(out, "%s %.9g\n", AircraftKeywords[kFirstValue + i], initial[i]);
    return std::ferror(out) ? 1 : 0;
}

int Aircraft::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!(code & JoyAnyBits) || !event || !event->datum1) return 0;
    const JoystickState& s = *reinterpret_cast<const JoystickState*>(event->datum1);
    // The rates stay until the next joystick event, so a stick held still keeps turning the
    // aircraft at each Update.
    rollRate = float(s.Axis(0)) / 32768.0f;
    pitchRate = float(s.Axis(1)) / 32768.0f;
    yawRate = float(s.Axis(3)) / 32768.0f;
    // This axis runs backwards: -32768 gives 1, 0 gives 0.5 and 32767 gives almost 0.
    throttle = (1.0f - float(s.Axis(2)) / 32768.0f) / 2.0f;
    return 1;
}

void Aircraft::Update() {
    auto apply = [](float rate, float& angle) {
        // A dead zone keeps a stick near its centre from causing drift: a reading of 3276 gives
        // just under 0.1 and is ignored, 3277 counts.
        if (rate >= 0.1f || rate <= -0.1f) angle += rate;
    };
    apply(pitchRate, current[Pitch_]);
    apply(rollRate, current[Roll_]);
    apply(yawRate, current[Yaw_]);
    if (current[Z_] > 0) current[Z_] -= 1;
    if (state) {
        state->SetPosition(current[X_], current[Y_], current[Z_], PoseCurrentPosition);
        Orientation o;
        o.kind = OrientationEuler;
        // The pose wants pitch, yaw, roll, while current holds pitch, roll, yaw, so the values are
        // placed one by one.
        o.vector[0] = current[Pitch_];
        o.vector[1] = current[Yaw_];
        o.vector[2] = current[Roll_];
        state->SetOrientation(&o, PoseCurrentOrientation);
    }
    std::cerr << "P: " << current[Pitch_] << " R: " << current[Roll_] << " Y: " << current[Yaw_] << "\n";
}

void Aircraft::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    (void)context;
    progress = 0;
    for (const Part& p : kParts) {
        glColor3fv(p.colour);
        glPushMatrix();
        // The move comes before the stretch, so the part's offset is not itself scaled.
        glTranslated(p.at[0], p.at[1], p.at[2]);
        glScaled(p.scale[0], p.scale[1], p.scale[2]);
        Solids::Sphere(1.0, 10, 10);
        glPopMatrix();
    }
}

bool Aircraft::GetExtent(double out[6]) {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (const Part& p : kParts)
        for (int a = 0; a < 3; ++a) {
            // A unit sphere reaches its scale to either side of its centre. Over the table this
            // gives -10..10 in x, -5..5 in y and -0.75..2 in z, the last from the fin at 1 plus 1.
            lo[a] = std::min(lo[a], p.at[a] - p.scale[a]);
            hi[a] = std::max(hi[a], p.at[a] + p.scale[a]);
        }
    return BodyExtent(lo, hi, out);
}

bool Aircraft::DrawProgressive(int eye, const DrawContext& context) {
    DrawInteractive(0.0f, context);
    // This must follow the drawing, which sets progress back to 0.
    if (eye == 2 || eye == context.dominantEye) progress = 1;
    return true;
}
