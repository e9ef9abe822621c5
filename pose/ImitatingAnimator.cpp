// The imitating animator's step and words.
#include "pose/ImitatingAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pose/AnimatorType.h"
#include "pose/PosableStateBase.h"

namespace {
// Each step works out the target pose from the two operands, subtracts the resultant's current
// pose, trims the position, orientation and scale parts in turn, and applies what remains to the
// resultant as an offset. The speed and the effect mask are the shared state: keys and command
// words change them, and the next step reads them. Parts outside the mask are skipped.
bool Is(Tcl_Obj* word, const char* text) { return !std::strcmp(Tcl_GetString(word), text); }
}  // namespace

ImitatingAnimator::ImitatingAnimator(const char* name, bool nameIsStatic, PosableStateBase* state,
                                     PosableStateBase* offset)
    : Animator(state, name, nameIsStatic, 2) {
    // The order of these calls fixes the slots: the base is operand 0 and starts empty, the offset
    // is operand 1. Tell replaces them by these indexes.
    AddOperand(nullptr);
    AddOperand(offset);
}

const AnimatorType* ImitatingAnimator::Type() {
    // The static local makes registration happen once, on the first call.
    static const AnimatorType* type = AnimatorType::Register("ImitatingAnimator", &ImitatingAnimator::Create);
    return type;
}

Animator* ImitatingAnimator::Create() { return new ImitatingAnimator(nullptr, true, nullptr, nullptr); }

int ImitatingAnimator::HandleEvent(uint32_t code, InteractionEvent* event) {
    int result = 0;
    if (IsRunning() && TakeResetOrSpeedKey(code, event, speed, result)) return result;
    return Animator::HandleEvent(code, event);
}

int ImitatingAnimator::Animate() {
    PoseInfo difference;
    if (!TargetPose(difference, effectMask) || !resultant) return 0;
    PoseInfo current;
    resultant->GetPose(&current, effectMask);
    // This must come before the limits, since each of them trims the remaining difference and not
    // the target itself.
    PoseInfo::Subtract(difference, current, effectMask);
    if (effectMask & PosePosition) LimitPosition(difference);
    if (effectMask & PoseOrientation) LimitOrientation(difference);
    if (effectMask & PoseScale) LimitScale(difference);
    resultant->offsetPoseInfoBy(difference, effectMask);
    return 0;
}

// A move longer than the speed is cut down to the speed.
void ImitatingAnimator::LimitPosition(PoseInfo& d) const {
    const PoseMask pairs[3] = {PoseX, PoseY, PoseZ};
    double sum = 0.0;
    // Only axes in the mask count, so an axis that is not driven cannot shorten the step. With a
    // difference of (3, 4, 0) and speed 1 the length is 5, the factor 0.2 and the step (0.6, 0.8,
    // 0).
    for (int i = 0; i < 3; ++i)
        if (effectMask & pairs[i]) sum += double(d.position[i]) * d.position[i];
    const float length = static_cast<float>(std::sqrt(sum));
    const float limit = StepLimit();
    if (length > limit) PoseInfo::Multiply(d, limit / length, effectMask & PosePosition);
}

// Euler turns go the short way round and take at most speed / 10 degrees;
// the other kinds are limited by their scalar.
void ImitatingAnimator::LimitOrientation(PoseInfo& d) const {
    float length;
    if (d.orientation.kind == OrientationEuler) {
        const PoseMask pairs[3] = {PosePitch, PoseHeading, PoseRoll};
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            if (!(effectMask & pairs[i])) continue;
            float& angle = d.orientation.vector[i];
            // One full turn is enough for differences within 540 degrees either way: 350 becomes
            // -10.
            if (angle > 180.0f)
                angle -= 360.0f;
            else if (angle < -180.0f)
                angle += 360.0f;
            sum += double(angle) * angle;
        }
        // The factor 10 puts degrees on the speed's scale. At speed 1, a turn of 30 degrees has
        // length 300, so it is multiplied by 1/300 and moves 0.1 degree.
        length = static_cast<float>(10.0 * std::sqrt(sum));
    } else {
        length = d.orientation.scalar;
    }
    const float limit = StepLimit();
    // A zero difference needs no step (and must not be divided by).
    if (length > limit && length != 0.0f) PoseInfo::Multiply(d, limit / length, effectMask & PoseOrientation);
}

// The scale changes by at most the factor e^(speed / 100) per step.
void ImitatingAnimator::LimitScale(PoseInfo& d) const {
    // The scale difference is a ratio, with 1 meaning no change. Speed 1 allows about 0.990 to
    // 1.010; a speed of zero or less gives r = 1, which holds the scale still.
    const float r = std::exp(0.01f * std::max(speed, 0.0f));
    if (!std::isfinite(d.scale)) {
        d.scale = 1.0f;  // a current scale of 0 gives no ratio to step by
        return;
    }
    // A very large speed overflows r to infinity; the ratio then passes unlimited.
    if (std::isfinite(r)) d.scale = std::clamp(d.scale, 1.0f / r, r);
}

int ImitatingAnimator::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc >= 1 && Is(argv[0], "speed")) {
        if (argc < 2) return UsageError(interp, "Usage: speed <value>");
        return ReadSpeed(argv[1], interp, speed) ? TCL_OK : TCL_ERROR;
    }
    if (argc >= 1 && Is(argv[0], "base")) {
        if (argc < 2) return UsageError(interp, "Usage: base <pose>");
        PosableStateBase* state = ResolvePose(argv[1], interp);
        // Returning before SetOperand keeps the previous base when the word names no pose.
        if (!state) return TCL_ERROR;
        SetOperand(state, 0);
        return TCL_OK;
    }
    if (argc >= 1 && Is(argv[0], "offset")) {
        if (argc < 2) return UsageError(interp, "Usage: offset <pose>");
        PosableStateBase* state = ResolvePose(argv[1], interp);
        if (!state) return TCL_ERROR;
        SetOperand(state, 1);
        return TCL_OK;
    }
    if (argc >= 1 && Is(argv[0], "effect")) return ParseEffect(argc, argv, interp, effectMask) ? TCL_OK : TCL_ERROR;
    return Animator::Tell(argc, argv, interp);
}

int ImitatingAnimator::ListCommands(Tcl_Interp* interp) {
    // The trailing space separates these words from those the base class appends.
    Tcl_AppendResult(interp, "speed effect base offset ", nullptr);
    return Animator::ListCommands(interp);
}
