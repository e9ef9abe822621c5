// Ship: a surface ship.  A long grey box with a trail of its last 60
// positions that turns its heading and pitch along its direction of travel;
// a new one asks for a sub-window of the main window that follows it.
#ifndef KV_SCENE_SHIP_H
#define KV_SCENE_SHIP_H

#include <string>

#include "scene/Vehicle.h"

class Ship : public Vehicle {
public:
    Ship();

    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    // A title line, then the origin x y z.
    int Load(FILE* stream) override;
    // Whether the file at path is a ship's: its title line begins with the
    // word Ship, as Write makes it.  Ships and Hugins share the empty
    // extension; every other such file stays a Hugin's.
    static bool HoldsShip(const std::string& path);

protected:
    void DrawBody(float detail) override;
    // The box of 10 by 80 by 10.
    bool BodyBox(double lo[3], double hi[3]) const override;
    // Heads along the move from the previous position; a move of length 0
    // keeps the orientation.
    void Moved(const float p[3]) override;

private:
    float previous[3] = {0.0f, 0.0f, 0.0f};
};

#endif
