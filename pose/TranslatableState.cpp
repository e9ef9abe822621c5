// Position-only pose states: Current and Home positions, and for the
// exaggeratable state a Current and a Home vertical factor.
#include "pose/TranslatableState.h"

#include <GL/gl.h>

namespace {
const PoseMask coordinatePairs[3] = {PoseX, PoseY, PoseZ};
// A NaN on either side makes both comparisons false, so it counts as no difference and the setters
// keep the stored number.
bool Differs(float stored, float value) { return stored < value || stored > value; }
}  // namespace

// ---- TranslatableState ----

TranslatableState::TranslatableState(PosableStateUser* owner, const char* name)
    : PosableStateBase(owner, name) {}

// The caller must run ReplaceState itself once its own part is built.
TranslatableState::TranslatableState(PosableStateBase* templateState, SubstitutePart)
    : PosableStateBase(templateState) {}

TranslatableState::TranslatableState(PosableStateBase* old) : PosableStateBase(old) {
    ReplaceState(old);
}

// Current wins when the mask names both classes, so one call reads or writes a single position.
// Callers must handle null, which means neither class bit was set.
float* TranslatableState::ChosenPosition(PoseMask mask) {
    if (mask & PoseCurrent) return current;
    if (mask & PoseHome) return home;
    return nullptr;
}

// Coordinates outside the mask stay as the caller left them, and the null result means there is no
// PoseInfo to hand back.
PoseInfo* TranslatableState::GetPoseParts(float* position, Orientation*, float*, PoseMask mask) {
    float* chosen = ChosenPosition(mask);
    if (chosen && position)
        for (int i = 0; i < 3; ++i)
            if (mask & coordinatePairs[i]) position[i] = chosen[i];
    return nullptr;
}

// The pointer leads to the stored coordinates themselves, so a write through it skips Changed.
float* TranslatableState::GetPosition(PoseMask mask) {
    float* chosen = ChosenPosition(mask);
    if (chosen && (mask & PosePosition)) return chosen;
    return PosableStateBase::GetPosition(mask);
}

// Unlike the base, class bits alone raise no notice.
void TranslatableState::SetPosition(float x, float y, float z, PoseMask mask) {
    float* chosen = ChosenPosition(mask);
    if (!chosen) return;
    const float v[3] = {x, y, z};
    PoseMask changed = 0;
    for (int i = 0; i < 3; ++i)
        if ((mask & coordinatePairs[i]) && Differs(chosen[i], v[i])) {
            chosen[i] = v[i];
            changed |= coordinatePairs[i];
        }
    // Reports the coordinates that really moved: with x, y and z requested but only y different,
    // just PoseY joins the class bits.
    if (changed) Changed((mask & PoseClass) | changed);
}

void TranslatableState::TranslateVector(const float d[3], PoseMask mask) {
    Translate(d[0], d[1], d[2], mask);
}

void TranslatableState::Translate(float dx, float dy, float dz, PoseMask mask) {
    float* chosen = ChosenPosition(mask);
    if (!chosen) return;
    const float d[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i)
        if (mask & coordinatePairs[i]) chosen[i] += d[i];
    // Unlike SetPosition, nothing is compared here, so a zero offset still raises the notice.
    Changed(mask & 0xC0FFC0);
}

void TranslatableState::Apply() { glTranslated(current[0], current[1], current[2]); }

// ---- ExaggeratableState ----

ExaggeratableState::ExaggeratableState(PosableStateUser* owner, const char* name)
    : PosableStateBase(owner, name), TranslatableState(owner, name) {}

// The tag constructor keeps TranslatableState from calling ReplaceState as well; that call deletes
// old, so it must happen once, after both parts exist.
ExaggeratableState::ExaggeratableState(PosableStateBase* old)
    : PosableStateBase(old), TranslatableState(old, SubstitutePart{}) {
    ReplaceState(old);
}

float* ExaggeratableState::ChosenFactor(PoseMask mask) {
    if (mask & PoseCurrent) return &currentFactor;
    if (mask & PoseHome) return &homeFactor;
    return nullptr;
}

float ExaggeratableState::GetScale(PoseMask mask) {
    float* chosen = ChosenFactor(mask);
    if (chosen && (mask & PoseScale)) return *chosen;
    return PosableStateBase::GetScale(mask);
}

// The factor is written here and the position by the parent; without a class bit neither output is
// touched.
PoseInfo* ExaggeratableState::GetPoseParts(float* position, Orientation* orientation,
                                           float* scale, PoseMask mask) {
    float* chosen = ChosenFactor(mask);
    if (!chosen) return nullptr;
    if ((mask & PoseScale) && scale) *scale = *chosen;
    return TranslatableState::GetPoseParts(position, orientation, scale, mask);
}

// The notice goes out whenever the mask names a class, changed or not.
void ExaggeratableState::SetScale(float factor, PoseMask mask) {
    float* chosen = ChosenFactor(mask);
    if (!chosen || !(mask & PoseScale)) return;
    if (Differs(*chosen, factor)) *chosen = factor;
    Changed((mask & PoseClass) | PoseScale);
}

void ExaggeratableState::ScaleBy(float f, PoseMask mask) {
    float* chosen = ChosenFactor(mask);
    if (!chosen || !(mask & PoseScale)) return;
    *chosen *= f;
    // Sent even when f is 1 and the factor stays the same.
    Changed(mask & 0xC0C0FF);
}

void ExaggeratableState::Apply() {
    // Scaling is issued first, so it also stretches the translation: with factor 3 and a current z
    // of 10, the origin lands at height 30. In the opposite order it would stay at 10.
    glScaled(1, 1, currentFactor);
    glTranslated(current[0], current[1], current[2]);
}
