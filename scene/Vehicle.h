// Vehicle: the common part of the marker objects for things that move
// through the scene (Hugin, Ship, Vip).  It owns an Euler pose state, keeps
// a fading trail of the positions its state has been moved to, and draws a
// body of its class followed by the trail.
#ifndef KV_SCENE_VEHICLE_H
#define KV_SCENE_VEHICLE_H

#include <string>

#include "scene/Object.h"
#include "scene/Trail.h"

class Vehicle : public Object {
public:
    // The trail holds trailCapacity rings of trailRadius.  With a
    // stateNamePrefix the pose state is named prefix_<id> and filed below
    // the Object group; without one it has no name.
    Vehicle(int trailCapacity, float trailRadius, PickMask pickMask, const char* stateNamePrefix);
    ~Vehicle() override;

    // The body (with detail: 0 fine, larger coarser), then the trail in
    // scene coordinates.
    void DrawInteractive(float factor, const DrawContext& context) override;
    // Draws once more with detail 0; done for the dominant eye or mono.
    bool DrawProgressive(int eye, const DrawContext& context) override;
    // A move extends the trail, then the windows redraw.
    void StateChanged(PosableStateBase* changed, PoseMask mask) override;
    // The file Load reads: a title line naming the class and the object
    // (which tells the kinds without an extension apart), then the origin.
    int Write(FILE* stream) override;
    // The box of the body as the pose turns and scales it; a kind that
    // draws no body answers the object's default.
    bool GetExtent(double out[6]) override;

    Trail& GetTrail() { return trail; }

protected:
    // Draws the class's body in the object's frame.
    virtual void DrawBody(float detail) = 0;
    // The box lo .. hi that holds the body in the object's frame; false
    // for a kind that draws none.
    virtual bool BodyBox(double lo[3], double hi[3]) const = 0;
    // False for kinds that have no trail.
    virtual bool HasTrail() const { return true; }
    // Called after the trail took a new position p (Ship turns here).
    virtual void Moved(const float p[3]) { (void)p; }

    Trail trail;
    std::string stateName;
};

#endif
