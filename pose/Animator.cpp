// The animator base: operands, the resultant, the shared command words and
// the target-pose rule.
#include "pose/Animator.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/NumberReaders.h"
#include "pose/AddressGroups.h"
#include "pose/PosableLookup.h"
#include "pose/PosableStateBase.h"

namespace {

const char* const OperandUsage =
    "Invalid subcommand.  Valid fomrats:\n"
    "operand add <pose>\n"
    "operand remove {at <index> | <old-pose>}\n"
    "operand replace {at <index> | <old-pose>} <new-pose>\n";

const char* const EffectMessage =
    "Bad or missing effect descriptor string.  Must consist of the following:\n"
    "    x - X position\n"
    "    y - Y position\n"
    "    z - Z position\n"
    "    h - Heading\n"
    "    p - Pitch\n"
    "    r - Roll\n"
    "    s - Scale";

// The whole word must match, case included; a mere prefix does not count.
bool Is(Tcl_Obj* word, const char* text) { return !std::strcmp(Tcl_GetString(word), text); }

// The mask bits of one effect letter; 0 for a letter that is none.
PoseMask EffectBits(char letter) {
    // Only lower-case letters are known, so 'X' yields 0, which ParseEffect takes as a bad letter.
    switch (letter) {
    case 'x': return PoseX;
    case 'y': return PoseY;
    case 'z': return PoseZ;
    case 'h': return PoseHeading;
    case 'p': return PosePitch;
    case 'r': return PoseRoll;
    case 's': return PoseScale;
    default: return 0;
    }
}

}  // namespace

// The Addressable base has already made a parentless node by the time the body runs, and filing it
// below AnimatorGroup() is what gives it a full name such as ".Animator.walk". A null name makes
// no node, so such an animator stays out of the tree until it is named and filed. A negative
// operand limit counts as 0, and then AddOperand always answers -1.
Animator::Animator(PosableStateBase* state, const char* name, bool nameIsStatic, int most)
    : Interactor(1), Addressable(name, nameIsStatic), resultant(state), maxOperands(most < 0 ? 0 : most) {
    if (resultant) resultant->setContinuousChange(true);
    operands.reserve(maxOperands < 5 ? maxOperands : 5);
    if (name && GetAddress()) AnimatorGroup()->AddChild(GetAddress());
}

// The state pointers are not owned, so nothing is deleted here. If the resultant was destroyed
// first, HandleEvent has already set it to null, which keeps this call off a dead object.
Animator::~Animator() {
    if (resultant) resultant->setContinuousChange(false);
}

// The running flag gates only the idle step. The destroyed-state branch ignores it, because a
// stopped animator still holds raw pointers that must be dropped.
int Animator::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code == IdleTick) {
        if (running && resultant) Animate();
        return 0;
    }
    if (event && code == EventCode::PosableStateDestroyed()) {
        // For this event datum1 carries the address of the dying state.
        PosableStateBase* dying = reinterpret_cast<PosableStateBase*>(event->datum1);
        // The state is inside its destructor: it and its owner are half
        // gone, so it is let go of without being told anything more.
        if (dying && dying == resultant) resultant = nullptr;
        // The same state may be the resultant and also fill several operand entries, so both
        // places are cleared.
        if (dying) RemoveOperand(dying);
    }
    return 0;
}

// A false answer leaves speed and result unwritten, and the caller goes on to handle the event
// itself.
bool Animator::TakeResetOrSpeedKey(uint32_t code, const InteractionEvent* event, float& speed, int& result) {
    if (code == ResetInteraction) {
        // The resultant stays bound; only its continuous change ends, and speed is left as it is.
        if (resultant) resultant->setContinuousChange(false);
        result = 0;
        return true;
    }
    // Both speed keys have 0xFF in their high byte, so a plain character such as 0x61 is turned
    // away here along with application events and anything that is not a key press.
    if ((code & EV_APPLICATION) || !(code & EV_KEYPRESS) || !event || !(event->datum1 & 0xFF00)) return false;
    if (event->datum1 != KeyUp && event->datum1 != KeyDown) return false;
    // The two factors are reciprocal: a speed of 2 goes to 2.5 with Up and back to about 2 with
    // Down. A speed of 0 stays 0 whichever key is pressed.
    speed = ScaledSpeed(speed, event->datum1 == KeyUp ? 1.25f : 0.8f);
    result = 1;
    return true;
}

bool Animator::IsEscape(uint32_t code, InteractionEvent* event) {
    return active && Interactor::IsEscape(code, event);
}

// The old state is released before the new one is marked, so passing the current resultant again
// ends with its continuous change on. Null leaves the animator without a resultant, and idle ticks
// then do nothing.
void Animator::SetResultant(PosableStateBase* state) {
    if (resultant) resultant->setContinuousChange(false);
    resultant = state;
    if (resultant) resultant->setContinuousChange(true);
}

int Animator::AddOperand(PosableStateBase* state) {
    // Appending comes before reuse: with a limit of 3 and entries {null, B}, a new state goes to
    // index 2, not 0. Emptied entries are filled only once the list has reached its limit.
    if (OperandCount() < maxOperands) {
        operands.push_back(state);
        return OperandCount() - 1;
    }
    for (int i = 0; i < OperandCount(); ++i)
        if (!operands[i]) {
            operands[i] = state;
            return i;
        }
    return -1;
}

// Only pointers are compared and state is never dereferenced, which HandleEvent needs, since it
// passes a state that is already inside its destructor.
void Animator::RemoveOperand(PosableStateBase* state) {
    for (PosableStateBase*& entry : operands)
        if (entry == state) entry = nullptr;
}

// The list never grows here: an index past the entries in use is ignored without any report. A
// null state empties the entry.
void Animator::SetOperand(PosableStateBase* state, int index) {
    if (index < 0) index = 0;
    if (index < OperandCount()) operands[index] = state;
}

// A null old matches the emptied entries, so it would fill every one of them with replacement.
void Animator::ReplaceOperand(PosableStateBase* old, PosableStateBase* replacement) {
    for (PosableStateBase*& entry : operands)
        if (entry == old) entry = replacement;
}

PosableStateBase* Animator::GetOperand(int index) {
    if (index < 0) index = 0;
    return index < OperandCount() ? operands[index] : nullptr;
}

// Entry 0 is the base and entry 1 the offset, which is why removal leaves a gap instead of
// shifting entries. Only the components in mask are asked for.
bool Animator::TargetPose(PoseInfo& target, PoseMask mask) {
    PosableStateBase* base = GetOperand(0);
    PosableStateBase* offset = GetOperand(1);
    if (base) {
        base->GetPose(&target, mask);
        if (offset) {
            PoseInfo extra;
            offset->GetPose(&extra, mask);
            PoseInfo::Add(target, extra, mask);
        }
        return true;
    }
    // With no base, the offset's pose serves as the whole target. When both are absent, target is
    // left untouched.
    if (!offset) return false;
    offset->GetPose(&target, mask);
    return true;
}

int Animator::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    // The count is checked before argv[1] is read, so a bare "resultant" falls through to the
    // default handling.
    if (argc >= 2 && Is(argv[0], "resultant")) {
        PosableStateBase* state = ResolvePose(argv[1], interp);
        if (!state) return TCL_ERROR;
        SetResultant(state);
        return TCL_OK;
    }
    if (argc >= 2 && Is(argv[0], "operand")) return TellOperand(argc, argv, interp);
    return Addressable::Tell(argc, argv, interp);
}

// The operand words.  Every pose word is resolved before anything changes.
int Animator::TellOperand(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) {
    if (argc < 3) return UsageError(interp, OperandUsage);
    const bool remove = Is(argv[1], "remove"), replace = Is(argv[1], "replace");
    // The word "at" is tested first, so a pose of that name cannot be given as the old pose.
    if ((remove || replace) && Is(argv[2], "at")) {
        // Without its index (or, for replace, its new pose) the form is
        // incomplete: nothing changes.
        if (argc < 4 || (replace && argc < 5)) return UsageError(interp, OperandUsage);
        int index = 0;
        // Negative indices are accepted here, and SetOperand then treats them as 0.
        if (!ReadWholeNumber(Tcl_GetString(argv[3]), INT_MIN, INT_MAX, index)) return UsageError(interp, OperandUsage);
        // For remove this stays null, and storing null through SetOperand is what empties the
        // entry.
        PosableStateBase* replacement = nullptr;
        if (replace && !(replacement = ResolvePose(argv[4], interp))) return TCL_ERROR;
        SetOperand(replacement, index);
        return TCL_OK;
    }
    PosableStateBase* state = ResolvePose(argv[2], interp);
    if (!state) return TCL_ERROR;
    if (Is(argv[1], "add")) {
        if (AddOperand(state) >= 0) return TCL_OK;
        Tcl_AppendResult(interp, "Maximum number of operands reached.  ",
                         "Use set to replace an existing operand.\n", nullptr);
        return TCL_ERROR;
    }
    if (remove) {
        RemoveOperand(state);
        return TCL_OK;
    }
    if (replace) {
        if (argc < 4) return TCL_ERROR;  // no new pose: no name, no message
        PosableStateBase* replacement = ResolvePose(argv[3], interp);
        if (!replacement) return TCL_ERROR;
        // When state is in no entry, nothing changes and the command still succeeds.
        ReplaceOperand(state, replacement);
    }
    return TCL_OK;
}

int Animator::ListCommands(Tcl_Interp* interp) {
    // The trailing blank separates these words from those the base class appends.
    Tcl_AppendResult(interp, "resultant operand ", nullptr);
    return Addressable::ListCommands(interp);
}

bool Animator::ParseEffect(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp, PoseMask& mask) {
    // PoseCurrent is always part of the mask, so "xh" gives PoseCurrent, PoseX and PoseHeading
    // together. A blank word passes too and leaves PoseCurrent alone.
    PoseMask parsed = PoseCurrent;
    bool good = argc >= 2;
    // The scan stops at the first bad letter, and argv[1] is not read when the word is missing.
    // Repeated letters merely set the same bits again.
    for (const char* p = good ? Tcl_GetString(argv[1]) : ""; good && *p; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\n') continue;
        const PoseMask bits = EffectBits(*p);
        good = bits != 0;
        parsed |= bits;
    }
    if (!good) {
        Tcl_AppendResult(interp, EffectMessage, nullptr);
        return false;
    }
    mask = parsed;
    return true;
}

PosableStateBase* Animator::ResolvePose(Tcl_Obj* word, Tcl_Interp* interp) {
    const char* name = Tcl_GetString(word);
    PosableStateBase* state = FindPosableState(name);
    if (!state) Tcl_AppendResult(interp, "Invalid posable: ", name, nullptr);
    return state;
}

bool Animator::ReadSpeed(Tcl_Obj* word, Tcl_Interp* interp, float& speed) {
    const char* text = Tcl_GetString(word);
    // A speed beyond a float's range would make every later step infinite,
    // and a negative one would step away from the target.
    double value = 0.0;
    if (!ReadDecimalInRange(text, 0.0, FLT_MAX, value)) {
        Tcl_AppendResult(interp, "Invalid speed ", text, ": it must be a finite number from 0 to 3.40282e+38.", nullptr);
        return false;
    }
    // The range was checked as a double, so this narrowing cannot overflow to infinity.
    speed = static_cast<float>(value);
    return true;
}

float Animator::ScaledSpeed(float speed, float factor) {
    // At 3e38, a factor of 1.25 would pass the float range, so the speed stays at 3e38.
    const float scaled = speed * factor;
    return std::isfinite(scaled) ? scaled : speed;
}

int Animator::UsageError(Tcl_Interp* interp, const char* text) {
    Tcl_AppendResult(interp, text, nullptr);
    return TCL_ERROR;
}
