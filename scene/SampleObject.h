// SampleObject: the smallest complete scene object ("sample" files).  It
// draws a small line arrow along its own +y axis, turns to face the way it
// moves, and leaves a fading trail.  Its reader (a title line, then the
// origin x y z) and its writer also serve the vehicle objects.
#ifndef KV_SCENE_SAMPLEOBJECT_H
#define KV_SCENE_SAMPLEOBJECT_H

#include <string>

#include "scene/Object.h"
#include "scene/Trail.h"

class SampleObject : public Object {
public:
    SampleObject();
    ~SampleObject() override;

    // The registry's factory.
    static Object* Create();

    const ObjectTypeRecord* GetTypeRecord() override;
    // Skips the title line and reads the origin; answers 0.
    int Load(FILE* stream) override;
    // The reader shared with the vehicles: skips a title line of up to 159
    // characters and reads "x y z" into origin (0 for what is missing or not
    // finite, with one message naming fileName).  Answers 0.
    static int ReadTitleAndOrigin(FILE* stream, const char* fileName, double origin[3]);
    // The file that ReadTitleAndOrigin reads: title as the first line (blanks
    // and controls of it made plain), then the origin, after lead and a
    // blank when lead is given.  0, or 1 when the stream took it not.
    static int WriteTitleAndOrigin(FILE* stream, const std::string& title, const double origin[3],
                                   const char* lead = nullptr);
    // A title line naming the class and the object, then the origin.
    int Write(FILE* stream) override;
    // Reads three numbers into v; those missing or not finite read 0 (a
    // NaN or infinite origin would misplace every later object of the
    // scene).  False when any was.
    static bool ReadFinitePoint(FILE* stream, float v[3]);
    void DrawInteractive(float factor, const DrawContext& context) override;
    // Draws once more; progress 1 for the dominant eye or a mono view.
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // The box of the arrow as the pose turns and scales it (the trail,
    // like a vehicle's, is left out).
    bool GetExtent(double out[6]) override;
    // Position changes extend the trail and turn the arrow along the move.
    void StateChanged(PosableStateBase* changed, PoseMask mask) override;

    const Trail& GetTrail() const { return trail; }
    const float* History(int i) const { return history[i]; }

private:
    Trail trail;
    float history[10][3];
};

#endif
