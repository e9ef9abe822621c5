// Aircraft: a simple flight model whose attitude rates and throttle come
// from the joystick and whose pose is brought up to date once a frame.  It
// joins the joystick mediator it is given when it is made and leaves it
// when it is deleted.
#ifndef KV_SCENE_AIRCRAFT_H
#define KV_SCENE_AIRCRAFT_H

#include "core/Interactor.h"
#include "scene/Object.h"

class Joystick;

class Aircraft : public Object, public Interactor {
public:
    explicit Aircraft(Joystick& joystick);
    ~Aircraft() override;

    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    // AIRSPEED, MAX_THRUST, PITCH, ROLL, YAW, X, Y, Z: one finite number each.
    int HandleKeyword(int index, char** fields) override;
    // The header; then the current values start from the file's.
    int Load(FILE* stream) override;
    // The file Load reads: the header, the origin and the values the
    // aircraft started from (the flight since is not kept).
    int Write(FILE* stream) override;
    void DrawInteractive(float factor, const DrawContext& context) override;
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // The box of the body's parts as the pose turns and scales it.
    bool GetExtent(double out[6]) override;
    // One step of the flight model; the pose follows it.
    void Update() override;
    // Joystick events set the rates and the throttle (answers 1).
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

    float Pitch() const { return current[Pitch_]; }
    float Roll() const { return current[Roll_]; }
    float Yaw() const { return current[Yaw_]; }
    const float* Position() const { return &current[X_]; }
    float Throttle() const { return throttle; }

private:
    enum { Airspeed_, MaxThrust_, Pitch_, Roll_, Yaw_, X_, Y_, Z_, Values_ };

    Joystick& joystick;
    float initial[Values_] = {};
    float current[Values_] = {};
    float pitchRate = 0, rollRate = 0, yawRate = 0, throttle = 0;
};

#endif
