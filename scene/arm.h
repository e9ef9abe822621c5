// arm: a jointed manipulator arm of seven joints (base turn, shoulder,
// elbow, wrist bend, wrist turn, wrist roll, gripper) driven from the
// joystick.  It joins the joystick mediator it is given when it is made and
// leaves it when it is deleted.
#ifndef KV_SCENE_ARM_H
#define KV_SCENE_ARM_H

#include "core/Interactor.h"
#include "scene/ArmShape.h"
#include "scene/Object.h"

class Joystick;

class arm : public Object, public Interactor {
public:
    static constexpr int kJoints = ArmShape::kJoints;

    explicit arm(Joystick& joystick);
    ~arm() override;

    // The registry's factory: an arm on the program's joystick.
    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    // A title line, then the origin x y z.
    int Load(FILE* stream) override;
    // The file Load reads: a title line, then the origin.
    int Write(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // The box of the parts at the present joints (the frame a view is
    // framed on), moved as the pose moves the arm.
    bool GetExtent(double out[6]) override;
    // Joystick events move the joints (answers 1); others answer 0.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    float Joint(int i) const { return i >= 0 && i < kJoints ? joints[i] : 0.0f; }
    static float Minimum(int i);
    static float Maximum(int i);

private:
    // joint i := value, clamped to its range.
    void SetClamped(int i, float value);

    Joystick& joystick;
    float joints[kJoints] = {0, 90, -45, 0, 0, 0, 10};
};

#endif
