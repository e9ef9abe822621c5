// The manipulator arm; see arm.h.
#include "scene/arm.h"

#include <GL/gl.h>

#include <new>

#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "core/Joystick.h"
#include "scene/ArmBounds.h"
#include "scene/ArmShape.h"
#include "scene/SampleObject.h"
#include "scene/Solids.h"

namespace {
// Turns joystick reports into seven joint values and draws the arm from them. HandleEvent updates
// the joints and posts a change event. Drawing and GetExtent then send the same joints through
// ArmShape::Walk, once with OpenGL steps and once with a collector of bounds, so picture and box
// follow one description. The limit tables share their index order with the joints.
const float Minima[arm::kJoints] = {-137.5f, -30, -168, -100, -100, -170, 1.25f};
const float Maxima[arm::kJoints] = {137.5f, 90, -38, 100, 170, 65, 20};

// A button number beyond those the device reports counts as released.
bool Down(const JoystickState& s, int button) {
    return button >= 0 && button < int(s.buttons.size()) && s.buttons[button] != 0;
}

// The walk's steps as OpenGL calls on the current matrix.
class ArmDrawing : public ArmShape::Steps {
public:
    void Push() override { glPushMatrix(); }
    void Pop() override { glPopMatrix(); }
    // The comparisons build the rotation vector: axis 1 gives (0, 1, 0).
    void Turn(double degrees, int axis) override { glRotated(degrees, axis == 0, axis == 1, axis == 2); }
    void Move(double x, double y, double z) override { glTranslated(x, y, z); }
    void Colour(float r, float g, float b) override { glColor3f(r, g, b); }
    void Drum(double radius, double length) override { Solids::CylinderAlongX(radius, length); }
    void Bar(double a, double b, double c) override { Solids::BoxAlongX(a, b, c); }
};
}  // namespace

arm::arm(Joystick& joystick) : Object(true, ObjectPickMask), joystick(joystick) { joystick.Add(this, -1); }

// Removal repeats the arguments given to Add, ending the registration before the arm is gone.
arm::~arm() { joystick.Remove(this, -1); }

Object* arm::Create() { return new (std::nothrow) arm(JoystickMediator()); }

const ObjectTypeRecord* arm::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::arm);
    return record;
}

float arm::Minimum(int i) { return i >= 0 && i < kJoints ? Minima[i] : 0.0f; }
float arm::Maximum(int i) { return i >= 0 && i < kJoints ? Maxima[i] : 0.0f; }

int arm::Load(FILE* stream) {
    if (!stream) stream = input;
    return stream ? SampleObject::ReadTitleAndOrigin(stream, GetFileName(), geoRef) : 0;
}

int arm::Write(FILE* stream) {
    const char* name = GetName();
    return SampleObject::WriteTitleAndOrigin(stream ? stream : output, std::string("arm ") + (name ? name : ""),
                                             geoRef);
}

// The index is not checked, so callers must pass 0 to 6. For joint 2, a value of -30 is stored as
// -38.
void arm::SetClamped(int i, float value) {
    if (value >= Maxima[i]) value = Maxima[i];
    if (value < Minima[i]) value = Minima[i];
    joints[i] = value;
}

int arm::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!(code & JoyAnyBits) || !event || !event->datum1) return 0;
    // The event carries the address of the joystick state as an integer, hence the null test above
    // and the cast.
    const JoystickState& s = *reinterpret_cast<const JoystickState*>(event->datum1);
    const float a0 = float(s.Axis(0)), a1 = float(s.Axis(1)), a2 = float(s.Axis(2)), a3 = float(s.Axis(3));
    // Readings within 1000 of centre are ignored, so a stick at rest does not creep. Full
    // deflection moves the joint by about 3.3 per event, against the sign of the axis.
    if (a0 > 1000 || a0 < -1000) SetClamped(0, joints[0] - a0 * 0.0001f);
    if (a1 > 1000 || a1 < -1000) {
        const bool b2 = Down(s, 2), b3 = Down(s, 3);
        // One axis serves three joints: no button moves joint 1, button 3 alone joint 2, button 2
        // alone joint 3. Both together give -1, and nothing moves.
        const int joint = !b2 && !b3 ? 1 : (b3 && !b2 ? 2 : (b2 && !b3 ? 3 : -1));
        if (joint >= 0) SetClamped(joint, joints[joint] + a1 * 0.0001f);
    }
    // The whole axis, -32768 to 32767, spans the wrist roll's range.
    joints[5] = Minima[5] + (Maxima[5] - Minima[5]) * (a2 + 32768.0f) / 65535.0f;
    // This axis has a wider dead zone, and full deflection changes the joint by about 2.2 per
    // event.
    if (a3 > 3500 || a3 < -3500) SetClamped(4, joints[4] - a3 * (1.0f / 15000.0f));
    // The gripper moves on every joystick event, down by 1 while button 0 is held and up by 1
    // otherwise. From 10, nine events with the button held end at the limit of 1.25.
    SetClamped(6, joints[6] + (Down(s, 0) ? -1.0f : 1.0f));
    WindowEventMediator().PostEvent(EventCode::PosableChanged());
    return 1;
}

void arm::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    (void)context;
    progress = 0;
    ArmDrawing drawing;
    ArmShape::Walk(joints, drawing);
}

bool arm::GetExtent(double out[6]) {
    ArmBounds parts;
    ArmShape::Walk(joints, parts);
    const Extent& box = parts.Box();
    // With no parts collected the corners mean nothing, so the object's default answers instead.
    return box.empty ? Object::GetExtent(out) : BodyExtent(box.lo, box.hi, out);
}

bool arm::DrawProgressive(int eye, const DrawContext& context) {
    DrawInteractive(0.0f, context);
    // Must follow the draw, which resets progress to 0. A pass for the other eye leaves it at 0.
    if (eye == 2 || eye == context.dominantEye) progress = 1;
    return true;
}
