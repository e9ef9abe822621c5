// The common part of vehicles and instruments; see Vehicle.h.
#include "scene/Vehicle.h"

#include <GL/gl.h>

#include <new>

#include "core/DrawContext.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/PoseState.h"
#include "scene/SampleObject.h"

Vehicle::Vehicle(int trailCapacity, float trailRadius, PickMask pickMask, const char* stateNamePrefix)
    : Object(false, pickMask), trail(trailCapacity, trailRadius) {
    // The object's id tells vehicles with the same prefix apart: prefix ship and id 7 give ship_7.
    // Without a prefix the state is given no name.
    if (stateNamePrefix) stateName = std::string(stateNamePrefix) + "_" + std::to_string(GetId());
    state = new (std::nothrow) ObjectPoseState(this, stateName.empty() ? nullptr : stateName.c_str(),
                                               OrientationEuler);
    // Filed below the Object group, so scripts and remote clients reach the
    // vehicle as Object.<name> with kv posable.
    if (state && state->GetAddress()) ObjectGroup()->AddChild(state->GetAddress());
}

Vehicle::~Vehicle() = default;

void Vehicle::DrawInteractive(float factor, const DrawContext& context) {
    progress = 0;
    // A pick is drawn with factor 0, as DrawProgressive does, so what can be hit does not depend
    // on the factor passed in.
    DrawBody(IsPickDrawing() ? 0.0f : factor);
    if (!HasTrail()) return;
    // The trail is in scene coordinates.
    context.EnterScene();
    trail.Draw(context);
}

bool Vehicle::DrawProgressive(int eye, const DrawContext& context) {
    DrawInteractive(0.0f, context);
    // Must follow the drawing, which puts progress back to 0; for the other eye of a stereo pair
    // it stays there.
    if (eye == 2 || eye == context.dominantEye) progress = 1;
    return true;
}

void Vehicle::StateChanged(PosableStateBase* changed, PoseMask mask) {
    if ((mask & PosePosition) && state) {
        const float* current = state->GetPosition(PoseCurrentPosition);
        if (current) {
            const float p[3] = {current[0], current[1], current[2]};
            // Done whether or not HasTrail holds, as only the drawing asks that. A position
            // reported again unchanged takes a ring off.
            trail.Add(p);
            Moved(p);
        }
    }
    // Object hears of every change, also one without a position, and only after the trail and
    // Moved have had theirs.
    Object::StateChanged(changed, mask);
}

bool Vehicle::GetExtent(double out[6]) {
    double lo[3], hi[3];
    return BodyBox(lo, hi) ? BodyExtent(lo, hi, out) : Object::GetExtent(out);
}

int Vehicle::Write(FILE* stream) {
    const char* name = GetName();
    // A null name leaves the title as the class name and a space.
    return SampleObject::WriteTitleAndOrigin(stream ? stream : output,
                                             std::string(ClassNameOfRecord()) + " " + (name ? name : ""), geoRef);
}
