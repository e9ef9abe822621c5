// The path animator's step, joystick handling and words.
#include "pose/PathAnimator.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/NumberReaders.h"
#include "pose/AnimatorType.h"
#include "pose/PosableLookup.h"
#include "pose/PosableStateBase.h"
#include "pose/PosableStateUser.h"
#include "pose/PosableStateWrapper.h"
#include "core/Joystick.h"

namespace {
// Each step advances the wrapper in operand 0 by the speed, computes a target from both operands,
// lifts it above a chosen surface and writes it to the resultant. The orientation comes from the
// movement between the old and new positions, plus a turn set by the joystick. Events and command
// words change the speed, turn, mask and surface that the next step reads.
bool Is(Tcl_Obj* word, const char* text) { return !std::strcmp(Tcl_GetString(word), text); }

}  // namespace

PathAnimator::PathAnimator(const char* name, bool nameIsStatic, PosableStateBase* state,
                           PosableStateBase* offset)
    : Animator(state, name, nameIsStatic, 2) {
    // The wrapper's slot is 0 and starts empty; the offset's is 1. Animate and Tell rely on this
    // order.
    AddOperand(nullptr);
    AddOperand(offset);
}

const AnimatorType* PathAnimator::Type() {
    static const AnimatorType* type = AnimatorType::Register("PathAnimator", &PathAnimator::Create);
    return type;
}

Animator* PathAnimator::Create() { return new PathAnimator(nullptr, true, nullptr, nullptr); }

int PathAnimator::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (!IsRunning()) return Animator::HandleEvent(code, event);
    int result = 0;
    if (TakeResetOrSpeedKey(code, event, speed, result)) return result;
    // Application and key events are ruled out before the joystick bits are tested, because
    // TakeJoystick reads the event's data as a joystick state. The event still goes on to the base
    // class afterwards.
    if (event && !(code & (EV_APPLICATION | EV_KEYPRESS | EV_KEYRELEASE)) && (code & JoyAnyBits)) TakeJoystick(event);
    return Animator::HandleEvent(code, event);
}

// Pushing axis 1 forward (negative) speeds up; a small push crawls.
void PathAnimator::TakeJoystick(const InteractionEvent* event) {
    const JoystickState* state = reinterpret_cast<const JoystickState*>(event->datum1);
    if (!state) return;
    // A reading of -30000 gives a speed of 0.1, while -10000 gives 0.033, which falls inside the
    // band below and becomes 0.005.
    const double v = -double(state->Axis(1)) * 3.3333333333333333e-6;
    // A centred stick therefore still creeps forward and does not stop. Pulling back past the band
    // gives a negative speed, which steps the wrapper's index backwards.
    speed = (v > -0.055f && v < 0.055f) ? 0.005f : static_cast<float>(v);
    // In degrees: a reading of 20000 adds 100 to the heading. The value stays in force until the
    // next joystick event.
    turn = static_cast<float>(state->Axis(0) * 0.005);
}

int PathAnimator::Animate() {
    // A wrapper steps along its data by the speed and places itself there;
    // any other pose state is followed where it stands.
    if (auto* wrapper = dynamic_cast<PosableStateWrapper*>(GetOperand(0)))
        wrapper->SetIndexFloat(wrapper->GetIndexFloat(0) + speed, 0);
    PoseInfo target;
    // The index was advanced first so that the target reflects the new place on the path. It has
    // moved on even when this returns early.
    if (!TargetPose(target, effectMask) || !resultant) return 0;
    // Lifting comes before FaceMotion, so the direction faced follows the lifted path.
    StayAbove(target);
    PoseInfo before;
    // Must be read before the position is set; afterwards the movement would come out as zero.
    resultant->GetPose(&before, effectMask);
    resultant->BeginChange();
    if (effectMask & PosePosition) resultant->SetPositionVector(target.position, effectMask);
    if (effectMask & PoseScale) resultant->SetScale(target.scale, effectMask);
    if (effectMask & PoseOrientation) FaceMotion(target, before);
    resultant->EndChange();
    return 0;
}

PosableStateUser* PathAnimator::Surface() const {
    // The surface is kept by name and looked up on each step, so a pose state that has since gone
    // gives null here and not a stale pointer.
    if (surfaceName.empty()) return nullptr;
    PosableStateBase* state = FindPosableState(surfaceName.c_str());
    PosableStateUser* owner = state ? state->GetOwner() : nullptr;
    return owner && owner->HasSurface() ? owner : nullptr;
}

void PathAnimator::StayAbove(PoseInfo& target) const {
    PosableStateUser* surface = Surface();
    if (!surface) return;
    const float h = surface->HeightAt(target.position[0], target.position[1], 0.0f);
    // With a height of 12 and a clearance of 2, a z of 13 is raised to 14 and a z of 20 is left
    // alone.
    if (h != PosableStateUser::NoSurface && std::isfinite(h) && target.position[2] < h + clearance)
        target.position[2] = h + clearance;
}

void PathAnimator::FaceMotion(const PoseInfo& target, const PoseInfo& before) {
    PoseInfo d = target;
    PoseInfo::Subtract(d, before, effectMask);
    // No movement means no direction, so the resultant keeps the orientation it had.
    if (d.position[0] == 0.0f && d.position[1] == 0.0f && d.position[2] == 0.0f) return;
    PoseInfo::SetDirection(d, d.position);
    float* angles = d.orientation.vector;
    // fmod keeps the sign, so angles end up between -360 and 360, both excluded. A heading of 350
    // with a turn of 100 becomes 90.
    angles[0] = std::fmod(angles[0], 360.0f);
    angles[1] = std::fmod(angles[1] + turn, 360.0f);
    angles[2] = std::fmod(angles[2], 360.0f);
    resultant->SetOrientation(&d.orientation, effectMask);
}

int PathAnimator::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc >= 1 && Is(argv[0], "speed")) {
        // Without a value the word only reports the speed; with one it sets the speed and then
        // reports it.
        if (argc >= 2 && !ReadSpeed(argv[1], interp, speed)) return TCL_ERROR;
        char text[64];
        std::snprintf(text, sizeof text, "%f", speed);
        Tcl_AppendResult(interp, text, nullptr);
        return TCL_OK;
    }
    if (argc >= 1 && (Is(argv[0], "wrapper") || Is(argv[0], "offset"))) {
        const bool wrapper = Is(argv[0], "wrapper");
        if (argc < 2) return UsageError(interp, wrapper ? "Usage: wrapper <pose>" : "Usage: offset <pose>");
        PosableStateBase* state = ResolvePose(argv[1], interp);
        if (!state) return TCL_ERROR;
        SetOperand(state, wrapper ? 0 : 1);
        return TCL_OK;
    }
    if (argc >= 1 && Is(argv[0], "stayabove")) return TellStayAbove(argc, argv, interp);
    if (argc >= 1 && Is(argv[0], "keyboard")) {
        if (argc >= 2) {
            int n = 0;
            if (!ReadWholeNumber(Tcl_GetString(argv[1]), INT_MIN, INT_MAX, n))
                return UsageError(interp, "Usage: keyboard [<n>]");
            // Only the low eight bits are kept: 300 is stored as 44 and -1 as 255.
            keyboard = static_cast<unsigned char>(n & 0xFF);
            return TCL_OK;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%d", keyboard);
        Tcl_AppendResult(interp, text, nullptr);
        return TCL_OK;
    }
    if (argc >= 1 && Is(argv[0], "effect")) return ParseEffect(argc, argv, interp, effectMask) ? TCL_OK : TCL_ERROR;
    return Animator::Tell(argc, argv, interp);
}

// stayabove <object-pose> <z-offset>: the surface is the pose state's
// owner when that is a scene object; anything else clears it.
int PathAnimator::TellStayAbove(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 3) return UsageError(interp, "Usage: stayabove <object-pose> <z-offset>");
    PosableStateBase* state = ResolvePose(argv[1], interp);
    if (!state) return TCL_ERROR;
    const char* fullName = state->AddressName();
    // An empty address is refused too, since Surface could not find the pose state again by it.
    // This failure drops the earlier surface, whereas an unresolved pose or a bad offset leaves it
    // in place.
    if (!state->GetOwner() || !state->GetOwner()->HasSurface() || !*fullName) {
        surfaceName.clear();
        Tcl_AppendResult(interp, Tcl_GetString(argv[1]), " is not a valid object", nullptr);
        return TCL_ERROR;
    }
    const char* offsetWord = Tcl_GetString(argv[2]);
    double offset = 0.0;
    // The limits are those of float, so the narrowing below cannot overflow.
    if (!ReadDecimalInRange(offsetWord, -FLT_MAX, FLT_MAX, offset)) {
        Tcl_AppendResult(interp, "Invalid z-offset ", offsetWord, ": it must be a finite number.", nullptr);
        return TCL_ERROR;
    }
    // Name and clearance are set together, after both words have passed, so a bad offset cannot
    // leave a new surface with an old clearance.
    surfaceName = fullName;
    clearance = static_cast<float>(offset);
    return TCL_OK;
}

int PathAnimator::ListCommands(Tcl_Interp* interp) {
    Tcl_AppendResult(interp, "keyboard speed effect wrapper offset stayabove ", nullptr);
    return Animator::ListCommands(interp);
}
