// Couplings between two pose states: configuration with relative
// baselines, propagation of changes in one or both directions, and the
// coupling-type string.
#include "pose/PosableStateLock.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "pose/Matrix4.h"
#include "pose/PosableStateBase.h"
#include "pose/RelationshipManager.h"

namespace {
// The component pairs in flag order: scale pairs, x, y, z, pitch, heading, roll.
const PoseMask componentPairs[9] = {0x3, 0xC, 0x30, PoseX, PoseY, PoseZ, PosePitch, PoseHeading, PoseRoll};
// The relative bit alone of each angle, where anglePairs below matches the absolute or the
// relative one; both are indexed pitch, heading, roll, like the angle arrays.
const PoseMask angleRelative[3] = {PosePitchRelative, PoseHeadingRelative, PoseRollRelative};
const PoseMask anglePairs[3] = {PosePitch, PoseHeading, PoseRoll};

// A state without a scale (a translatable state answers 0) counts as scale
// 1 wherever a scale divides, so that no ratio becomes infinite.
float UsableScale(float s) { return (s == 0.0f || !std::isfinite(s)) ? 1.0f : s; }

float CurrentScale(PosableStateBase* s) { return s->GetScale(PoseCurrentScale); }

// A state that answers no position counts as standing at the origin, so callers need no null
// check.
void CurrentPosition(PosableStateBase* s, float out[3]) {
    const float* p = s->GetPosition(PoseCurrentPosition);
    for (int i = 0; i < 3; ++i) out[i] = p ? p[i] : 0.0f;
}

// A state without an orientation record counts as having zero angles.
void CurrentAngles(PosableStateBase* s, float out[3]) {
    const float* a = s->GetAngles(PoseCurrentOrientation);
    for (int i = 0; i < 3; ++i) out[i] = a ? a[i] : 0.0f;
}

struct Turn {
    float angle;  // degrees, as glRotatef takes it
    int axis;     // 0 x, 1 y, 2 z
};

// Builds the matrix that glRotatef calls in this order would leave on an
// identity matrix (column-major, as OpenGL keeps it) and maps the point
// (v, 1) with Matrix4::Transform, which multiplies by its transpose.  Done
// in software so that couplings need no OpenGL context.
void TurnOffset(const Turn* turns, int n, const float in[3], float out[3]) {
    // Accumulated in double and narrowed once at the end. The transpose of a product of turns
    // undoes them, so a turn by -a here acts on the point as a turn by +a, and the last turn
    // listed acts last.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int t = 0; t < n; ++t) Matrix4::Rotate(m, turns[t].angle, turns[t].axis);
    Matrix4 matrix;
    for (int i = 0; i < 16; ++i) matrix[i] = float(m[i]);
    const float point[4] = {in[0], in[1], in[2], 1.0f};
    float mapped[4];
    matrix.Transform(point, mapped);
    for (int i = 0; i < 3; ++i) out[i] = mapped[i];
}

// Ry(roll) · Rx(pitch) · Rz(heading) · v: into a frame with those angles.
void IntoFrame(const float angles[3], float v[3], bool usePitch = true, bool useHeading = true,
               bool useRoll = true) {
    // With heading 90 and no pitch or roll, (1, 0, 0) becomes (0, 1, 0). An angle switched off is
    // left out of the product, as if it were zero.
    Turn turns[3];
    int n = 0;
    if (useHeading) turns[n++] = {-angles[1], 2};
    if (usePitch) turns[n++] = {-angles[0], 0};
    if (useRoll) turns[n++] = {-angles[2], 1};
    float out[3];
    TurnOffset(turns, n, v, out);
    for (int i = 0; i < 3; ++i) v[i] = out[i];
}

// Rz(-heading) · Rx(-pitch) · Ry(-roll) · v: back out of such a frame.
void OutOfFrame(const float angles[3], const float v[3], float out[3], bool usePitch = true,
                bool useHeading = true, bool useRoll = true) {
    // Signs and order are the reverse of IntoFrame, which makes this its exact inverse for the
    // same angles and switches: with heading 90, (0, 1, 0) comes back as (1, 0, 0). The two must
    // be changed together.
    Turn turns[3];
    int n = 0;
    if (useRoll) turns[n++] = {angles[2], 1};
    if (usePitch) turns[n++] = {angles[0], 0};
    if (useHeading) turns[n++] = {angles[1], 2};
    TurnOffset(turns, n, v, out);
}

// An absolute request clears the relative bit of the same pair and a
// relative request the absolute one; then the new bits are added.
CouplingFlags Merge(CouplingFlags flags, CouplingFlags newFlags) {
    // Works pair by pair, so a request for absolute heading leaves a relative pitch alone. Bits
    // outside the nine pairs are only ever added, and a request with both bits of a pair leaves
    // both set.
    for (PoseMask pair : componentPairs) {
        const PoseMask absolute = pair & CoupleAbsoluteBits, relative = pair & CoupleRelativeBits;
        if (newFlags & absolute) flags &= ~relative;
        if (newFlags & relative) flags &= ~absolute;
    }
    return flags | newFlags;
}
}  // namespace

// ---- PosableStateLock ----

PosableStateLock::PosableStateLock(void* owner, PosableStateBase* firstState,
                                   PosableStateBase* secondState, CouplingFlags newFlags)
    : PosableStateRelationship(owner) {
    RelationshipManager::Instance().AddToRegistry(this);
    if (firstState) {
        // The first state has to be in place before Configure, which does no configuring without
        // one. With a null firstState, the second state and the flags are ignored.
        AddState(firstState);
        Configure(newFlags, secondState);
    }
}

// For derived classes: a virtual call made in a base constructor reaches the base version, so a
// class with its own Configure or BaselinesFor has to configure from its own constructor body.
PosableStateLock::PosableStateLock(void* owner, NoConfigure) : PosableStateRelationship(owner) {
    RelationshipManager::Instance().AddToRegistry(this);
}

PosableStateLock::~PosableStateLock() {
    // Null drops both states, so the manager holds no relationship to this coupling once it is
    // gone.
    RemoveState(nullptr);
    RelationshipManager::Instance().RemoveFromRegistry(this);
}

void PosableStateLock::AddState(PosableStateBase* state) {
    // The first slot is filled before the second, and a further state pushes out the second, never
    // the first. A state that is already the first is ignored, so adding it twice cannot couple it
    // to itself.
    if (!state || state == first) return;
    if (!first) {
        first = state;
        RelationshipManager::Instance().AddRelationship(this, state);
        return;
    }
    if (state == second) return;
    if (second) RemoveState(second);
    RelationshipManager::Instance().AddRelationship(this, state);
    second = state;
}

// A null state stands for both participants. Flags and baselines stay as they are.
void PosableStateLock::RemoveState(PosableStateBase* state) {
    RelationshipManager& manager = RelationshipManager::Instance();
    if (!state || state == first) {
        manager.RemoveRelationship(this, first);
        first = nullptr;
    }
    if (!state || state == second) {
        manager.RemoveRelationship(this, second);
        second = nullptr;
    }
}

// Only the pointers change: baselines are kept and nothing is registered.
// PosableStateBase::ReplaceState deletes the old state at its end, so a slot still pointing to it
// would dangle.
void PosableStateLock::ReplaceState(PosableStateBase* oldState, PosableStateBase* newState) {
    if (first == oldState) first = newState;
    if (second == oldState) second = newState;
}

int PosableStateLock::CountStates() { return (first != nullptr) + (second != nullptr); }

// Answers the whole flag set, not just the overlap, once any bit of mask is coupled: a localized
// coupling, for one, moves the other state when its partner merely turns. A mask with no coupled
// bit comes back unchanged.
PoseMask PosableStateLock::EffectiveMask(PoseMask mask) { return (flags & mask) ? flags : mask; }

// The notice's class bits are not looked at: a change of any record of a
// participant re-propagates its Current values.
void PosableStateLock::OnStateChanged(PosableStateBase* state, PoseMask mask) {
    // busy is up while Carry delivers the target's notice; if that notice arrives here, it is
    // dropped, as a two-way coupling would otherwise send the change back to its source.
    if ((state != first && state != second) || busy || !state) return;
    const PoseMask m = flags & mask;
    if (m) Propagate(state, m, false);
}

void PosableStateLock::Configure(CouplingFlags newFlags, PosableStateBase* newSecond) {
    // Without a first state newFlags are dropped. newSecond is taken in only beside an existing
    // second, and AddState then puts it into the empty first slot.
    if (!first) {
        if (newSecond && second) AddState(newSecond);
        return;
    }
    ConfigureShared(newFlags, newSecond);
}

// Shared by both lock classes; the virtual BaselinesFor and PropagateConfigured supply what
// differs. Needs a first state, which it reads without a check.
void PosableStateLock::ConfigureShared(CouplingFlags newFlags, PosableStateBase* newSecond) {
    const float s1 = CurrentScale(first);
    float p1[3], a1[3];
    CurrentPosition(first, p1);
    CurrentAngles(first, a1);
    if (newSecond && newSecond != second) AddState(newSecond);

    // Has to come before BaselinesFor, which reads the merged flags as well as the new ones.
    flags = Merge(flags, newFlags);

    // Relative baselines need both states.
    const Baselines take = BaselinesFor(newFlags);
    if (second) {
        // First over second: scales 6 and 2 give a ratio of 3. A relative scale coupling that this
        // request doesn't mention keeps its old ratio; without one the ratio is 1.
        if (take.scale) {
            scaleRatio = UsableScale(s1) / UsableScale(CurrentScale(second));
            firstScaleAtConfigure = UsableScale(s1);
        } else if (!(flags & CoupleScaleRelative)) {
            scaleRatio = firstScaleAtConfigure = 1.0f;
        }
        if (take.position) {
            float p2[3];
            CurrentPosition(second, p2);
            // First minus second: x at 5 and 3 gives 2, so Carry later subtracts it on the way to
            // the second state and adds it on the way to the first.
            for (int i = 0; i < 3; ++i) positionOffset[i] = p1[i] - p2[i];
        }
        if (take.angles) {
            float a2[3];
            CurrentAngles(second, a2);
            // Angles not coupled relatively keep their old offsets unless allAngles is set; Carry
            // uses an offset only where the relative bit is in its mask.
            for (int i : {1, 0, 2})  // heading, pitch, roll
                if (take.allAngles || (flags & angleRelative[i])) angleOffsets[i] = a1[i] - a2[i];
            if (take.frame == FirstFrame) {
                // Held in the first state's own axes, the offset swings around with that state;
                // Carry turns it back out with the angles of the moment.
                IntoFrame(a1, positionOffset);
            } else if (take.frame == SecondFrameRelativeAngles) {
                // Kept in the second view's frame, for the angles coupled
                // relatively; every such configuration turns it again.
                IntoFrame(a2, positionOffset, (flags & PosePitchRelative) != 0,
                          (flags & PoseHeadingRelative) != 0, (flags & PoseRollRelative) != 0);
            }
        }
    } else if (!(flags & CoupleScaleRelative)) {
        scaleRatio = firstScaleAtConfigure = 1.0f;
    }

    // Absolute components have to be made equal at once. A purely relative request moves nothing,
    // since its baselines were just taken from the poses as they stand. In a two-way coupling the
    // second state is the source, so the first one takes over its values.
    if (newFlags & CoupleAbsoluteBits) {
        if (flags & CoupleReverse) PropagateConfigured(second, newFlags);
        else if (flags & CoupleForward) PropagateConfigured(first, newFlags);
    }
}

// A localized coupling takes every baseline and keeps the offset in the
// first state's frame.
PosableStateLock::Baselines PosableStateLock::BaselinesFor(CouplingFlags newFlags) const {
    // flags already contains newFlags here. A coupling localized earlier therefore still has its
    // angles taken, while scale and position are taken only when this request asks for them.
    const bool localized = (newFlags & CoupleLocalized) != 0;
    const bool localizedNow = (flags & CoupleLocalized) != 0;
    return Baselines{(newFlags & CoupleScaleRelative) || localized, (newFlags & CoupleTranslateRelative) || localized,
                     (newFlags & CoupleOrientationRelative) || localizedNow, localizedNow,
                     localizedNow ? FirstFrame : NoFrame};
}

void PosableStateLock::PropagateConfigured(PosableStateBase* source, PoseMask mask) {
    Propagate(source, mask, false);
}

void PosableStateLock::Propagate(PosableStateBase* source, PoseMask mask, bool force) {
    if (!source || (source != first && source != second)) return;
    // force skips the busy check, the direction check and the cut to the coupled components.
    // Without it, a one-way forward coupling ignores changes of its second state.
    if (!force) {
        if (busy) return;
        if (source == first && !(flags & CoupleForward)) return;
        if (source == second && !(flags & CoupleReverse)) return;
        mask &= flags;
    }
    // Must stand before the localized case, which carries orientation and position whatever the
    // mask says and would do so even for an empty one.
    if (!mask) return;
    // In a localized coupling the offset depends on the first state's angles and on the scale, so
    // a change of any coupled component has to place the target anew. Whether the offset is scaled
    // follows from flags, not mask, because a plain move needs it too.
    const bool localized = (flags & CoupleLocalized) != 0;
    Carry(source, mask,
          Carriage{(mask & CoupleScaleRelative) || localized, (mask & PoseOrientation) || localized,
                   (mask & PosePosition) || localized, (mask & CoupleTranslateRelative) || localized,
                   (flags & PoseScale) || localized, localized ? FirstFrame : NoFrame});
}

void PosableStateLock::Carry(PosableStateBase* source, PoseMask mask, const Carriage& how) {
    PosableStateBase* target = source == first ? second : first;
    // The baselines are first minus second, so they are subtracted when the first state is the
    // source and added when the second is.
    const float d = source == first ? -1.0f : 1.0f;
    if (!target) return;

    // The target passes through halfway values (a plain copy, then the offset); the bracket folds
    // these into one notice sent when the pose is complete.
    target->BeginChange();
    if (mask & PoseScale) {
        float s = CurrentScale(source);
        // A source without a scale gives none to copy.
        if (s != 0.0f) {
            // With a ratio of 3, a first scale of 9 gives the second 3, and a second scale of 3
            // gives the first 9.
            if (how.scaleRelative) s = d > 0 ? s * scaleRatio : s / UsableScale(scaleRatio);
            target->SetScale(s, PoseCurrentScale);
        }
    }
    if (how.orientation) {
        // Relatively coupled angles are copied as well and then shifted by their offsets: headings
        // 50 and 20 at configuration give 30, so turning the first to 70 sets the second to 70 and
        // then to 40. PosableStateBase::Rotate adds only to Euler angles; any other kind keeps the
        // plain copy.
        if (const Orientation* o = source->GetOrientation(PoseCurrentOrientation)) {
            const Orientation copy = *o;
            target->SetOrientation(&copy, mask | PoseCurrent);
        }
        if (mask & CoupleOrientationRelative) {
            float delta[3];
            for (int i = 0; i < 3; ++i) delta[i] = (mask & angleRelative[i]) ? d * angleOffsets[i] : 0.0f;
            target->Rotate(delta[0], delta[1], delta[2], mask | PoseCurrent);
        }
    }
    if (how.position) {
        float p[3];
        CurrentPosition(source, p);
        // All three coordinates are copied, whichever of them mask names. This wipes out the
        // earlier offset, which is why it is added again below on every pass.
        target->SetPositionVector(p, PoseCurrentPosition);
        if ((flags & CoupleTranslateRelative) && (mask & CoupleTranslate)) {
            // An absolute translation request turns the coupling absolute for good.
            Configure(CoupleTranslate, nullptr);
            target->EndChange();
            return;
        }
        if (how.translateRelative) {
            float factor = d;
            // The offset shrinks as the source's scale grows: configured at first scale 6, with
            // the first now at 12, the factor is -0.5 and an offset of 2 puts the second 1 below
            // the first.
            if (how.scaledOffset) factor = d * firstScaleAtConfigure / UsableScale(CurrentScale(source));
            float offset[3] = {positionOffset[0], positionOffset[1], positionOffset[2]};
            if (how.frame == FirstFrame) {
                float a1[3];
                // Read after the orientation step, so when the first state is the target these are
                // already its new angles. Moving the position step ahead would use the old ones.
                CurrentAngles(first, a1);
                OutOfFrame(a1, positionOffset, offset);
            } else if (how.frame == SecondFrameRelativeAngles) {
                float a2[3];
                CurrentAngles(second, a2);
                OutOfFrame(a2, positionOffset, offset, (flags & anglePairs[0]) != 0,
                           (flags & anglePairs[1]) != 0, (flags & anglePairs[2]) != 0);
            }
            target->Translate(offset[0] * factor, offset[1] * factor, offset[2] * factor,
                              PoseCurrentPosition);
        }
    }
    // Needed only around EndChange: inside the bracket the setters merely add to the pending mask,
    // and the notice goes out here.
    busy = true;
    target->EndChange();
    busy = false;
}

void PosableStateLock::Suspend(CouplingFlags mask) {
    // Keeps one set of flags, so suspensions do not nest: a second call before Restore saves the
    // already reduced set.
    savedFlags = flags;
    flags &= ~mask;
    if (flags & CoupleLocalized) Configure(flags, nullptr);
}

// The states, baselines and saved flags stay. With no flags set, OnStateChanged finds nothing to
// propagate until the next configuration.
void PosableStateLock::Reset() {
    flags = 0;
    busy = false;
}

// Relative baselines are taken afresh, so what moved meanwhile becomes part of the offset: with x
// at 5 and 3, moving the first to 9 while suspended makes it 6 instead of 2. Absolute components
// are copied across at once.
void PosableStateLock::Restore() { Configure(savedFlags, nullptr); }

void PosableStateLock::NameAsCoupling(long number) {
    char name[48];
    std::snprintf(name, sizeof name, "Coupling_%ld", number);
    // false because the name is in a local buffer, not static text.
    SetAddress(name, false);
    if (DottedAddress* node = GetAddress()) CouplingGroup()->AddChild(node);
}

long PosableStateLock::ParseCouplingType(const char* text, Tcl_Interp* interp) {
    // Forward is the default, so null or empty text gives a one-way coupling with no components.
    // Capitals are absolute, small letters relative, apart from l.
    long result = CoupleForward;
    for (const char* c = text ? text : ""; *c; ++c) {
        switch (*c) {
        case 'T': result |= CoupleTranslate; break;
        case 't': result |= CoupleTranslateRelative; break;
        case 'H': result |= CoupleHeading; break;
        case 'h': result |= CoupleHeadingRelative; break;
        case 'P': result |= CouplePitch; break;
        case 'p': result |= CouplePitchRelative; break;
        case 'R': result |= CoupleRoll; break;
        case 'r': result |= CoupleRollRelative; break;
        case 'S': result |= CoupleScale; break;
        case 's': result |= CoupleScaleRelative; break;
        case 'l': result |= CoupleLocalized; break;
        case '+': result |= CoupleReverse; break;
        case '<':
            // The only character that takes a bit away. Forward is never set again afterwards, so
            // "<+" and "+<" both come out as reverse only.
            result &= ~long(CoupleForward);
            result |= CoupleReverse;
            break;
        case ' ':
        case '\t':
        case '\n':
            break;
        default:
            if (interp)
                Tcl_AppendResult(
                    interp,
                    "Bad coupling-type string.  Must consist of subset of the following:\n"
                    " (t)T - (Relative-)couple translation\n"
                    " (h)H - (Relative-)couple heading\n"
                    " (p)P - (Relative-)couple pitch\n"
                    " (r)R - (Relative-)couple roll\n"
                    " (s)S - (Relative-)couple scale\n"
                    "    l - Localized-relative coupling (apply scale, orientation to translation)\n"
                    "    + - Two-way coupling (changes in either will affect either)\n"
                    "    < - Reverse coupling (changes in left-hand posable affect right-hand posable)\n"
                    "For instance: \"THPR\" or \"T hpr\" or \"T\" or \"th\"\n",
                    nullptr);
            // Flags are returned as long so that -1 can mean a bad string; a null interp gets no
            // message.
            return -1;
        }
    }
    return result;
}

// ---- WindowLock ----

WindowLock::WindowLock(void* owner, PosableStateBase* firstState, PosableStateBase* secondState,
                       CouplingFlags newFlags)
    : PosableStateLock(owner, NoConfigure{}) {
    if (firstState) {
        // In this body the object is already a WindowLock, so Configure and the virtual calls
        // below it reach the versions of this class.
        AddState(firstState);
        Configure(newFlags, secondState);
    }
}

WindowLock::~WindowLock() = default;

void WindowLock::Configure(CouplingFlags newFlags, PosableStateBase* newSecond) {
    if (!first) return;
    ConfigureShared(newFlags, newSecond);
}

PosableStateLock::Baselines WindowLock::BaselinesFor(CouplingFlags newFlags) const {
    // Carry scales the offset by the first scale taken at configuration, so the two must stem from
    // the same moment: adding "s" to a coupling that has "t" takes both anew, and likewise the
    // other way round.
    return Baselines{
        (newFlags & CoupleScaleRelative) || ((newFlags & CoupleTranslateRelative) && (flags & CoupleScaleRelative)),
        (newFlags & CoupleTranslateRelative) || ((newFlags & CoupleScaleRelative) && (flags & CoupleTranslateRelative)),
        (newFlags & CoupleOrientationRelative) != 0, false, SecondFrameRelativeAngles};
}

void WindowLock::PropagateConfigured(PosableStateBase* source, PoseMask mask) {
    if (!source || (source != first && source != second) || busy) return;
    if (source == first && !(flags & CoupleForward)) return;
    if (source == second && !(flags & CoupleReverse)) return;
    mask &= flags;
    if (!mask) return;
    // With both relative, the offset lies in the turned frame, so position is carried even if the
    // request names neither: adding "S" to a "th" coupling places the target again, with its
    // offset scaled.
    const bool translationAndTurn =
        (flags & CoupleTranslateRelative) && (flags & CoupleOrientationRelative);
    const OffsetFrame frame = (flags & CoupleOrientationRelative) ? SecondFrameRelativeAngles : NoFrame;
    Carry(source, mask,
          Carriage{(mask & CoupleScaleRelative) != 0, (mask & PoseOrientation) != 0,
                   (mask & PosePosition) || translationAndTurn,
                   (mask & CoupleTranslateRelative) || translationAndTurn, (flags & PoseScale) != 0, frame});
}

void WindowLock::Suspend(CouplingFlags mask) {
    flags &= ~mask;
    // Runs whatever flags remain: relative baselines still coupled are taken again from the
    // present poses, and remaining absolute components are propagated.
    Configure(flags, nullptr);
}
