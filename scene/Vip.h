// Vip: an instrument or platform marker read from a "vip" file (a title
// line, the kind word PLATFORM or INSTRUMENT or any other, and the origin).
// Other kinds draw a pale elongated sphere with a trail; a platform draws a
// float with a mast and a cone and has no trail; an instrument draws
// nothing.
#ifndef KV_SCENE_VIP_H
#define KV_SCENE_VIP_H

#include "scene/Vehicle.h"

class Vip : public Vehicle {
public:
    enum Kind { Other = 0, Instrument = 1, Platform = 2 };

    Vip();

    static Object* Create();
    const ObjectTypeRecord* GetTypeRecord() override;
    // Title line, kind word, origin; 0 (a missing or non-finite origin reads
    // as 0 with a message).
    int Load(FILE* stream) override;
    // The file Load reads: a title line, the kind word (PLATFORM,
    // INSTRUMENT or OTHER), the origin.
    int Write(FILE* stream) override;
    // truncateTail <index>: shows only the newest index rings (negative:
    // all).  Other words go to Object.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;

    int GetKind() const { return kind; }

protected:
    void DrawBody(float detail) override;
    // Other: the stretched sphere; platform: the float up to the ball on
    // the mast; an instrument draws nothing.
    bool BodyBox(double lo[3], double hi[3]) const override;
    bool HasTrail() const override { return kind == Other; }

private:
    int kind = Other;
};

#endif
