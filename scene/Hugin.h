// Hugin: an underwater vehicle.  An orange elongated sphere with a trail of
// its last 30 positions; a new one asks for a sub-window of the main window
// that follows it.
#ifndef KV_SCENE_HUGIN_H
#define KV_SCENE_HUGIN_H

#include "scene/Vehicle.h"

class Hugin : public Vehicle {
public:
    Hugin();

    // The registry's factory.
    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    // A title line, then the origin x y z.
    int Load(FILE* stream) override;

protected:
    void DrawBody(float detail) override;
    // The sphere of radius 1 stretched 5 times along y.
    bool BodyBox(double lo[3], double hi[3]) const override;
};

#endif
