// Flying the view with the cursor and keypad keys.
#include "shell/ViewNudger.h"

#include <algorithm>
#include <cmath>

#include "pose/Matrix4.h"
#include "pose/PosableStateBase.h"
#include "pose/PoseState.h"
#include "scene/FrameGovernor.h"
#include "shell/ViewManager.h"

namespace {

enum : long {
    SymClear = 0xFF0B,
    SymHome = 0xFF50,
    SymLeft = 0xFF51,
    SymUp = 0xFF52,
    SymRight = 0xFF53,
    SymDown = 0xFF54,
    SymPrior = 0xFF55,
    SymNext = 0xFF56,
    SymEnd = 0xFF57,
    SymShiftL = 0xFFE1,
    SymShiftR = 0xFFE2,
    SymControlL = 0xFFE3,
    SymControlR = 0xFFE4,
    SymAltL = 0xFFE9,
    SymAltR = 0xFFEA,
    SymBraceLeft = '{',
    SymBraceRight = '}',
    SymBracketLeft = '[',
    SymBracketRight = ']',
    // The keypad's keys with Num Lock off, KP_Home ... KP_End in the order
    // of Home ... End, then KP_Begin (the 5).
    SymKeypadHome = 0xFF95,
    SymKeypadEnd = 0xFF9C,
    SymKeypadBegin = 0xFF9D
};

// The couplings that may move the view: relative translation, scale and turns.
const uint32_t NudgeSearchMask = 0x2A2A00;
const uint32_t RotationBits = 0x2A0000;
const uint32_t TranslationBits = 0x2A00;

bool IsNudgeKey(long key) {
    return (key >= SymHome && key <= SymEnd) || key == SymClear || key == SymBraceLeft ||
           key == SymBraceRight;
}

// The keypad's keys move as the keys they stand for: KP_Up as Up, KP_Begin
// (the 5) along the third axis as Clear.
long MainKeyOf(long key) {
    if (key >= SymKeypadHome && key <= SymKeypadEnd) return SymHome + (key - SymKeypadHome);
    if (key == SymKeypadBegin) return SymClear;
    return key;
}

// True when a release of key ends the held key active: the same key, or for
// a brace the bracket that X reports once Shift is up before the key.
bool EndsKey(long key, long active) {
    if (key == active) return true;
    return (active == SymBraceLeft && key == SymBracketLeft) || (active == SymBraceRight && key == SymBracketRight);
}

bool IsShift(long key) { return key == SymShiftL || key == SymShiftR; }
bool IsControl(long key) { return key == SymControlL || key == SymControlR; }
bool IsAlt(long key) { return key == SymAltL || key == SymAltR; }

}  // namespace

ViewNudger::ViewNudger(ViewManager* viewManager) : Interactor(1), viewManager(viewManager) {}

ViewNudger::~ViewNudger() {
    if (activeKey != NoKey) KeyReleased();
}

PosableStateBase* ViewNudger::ViewPose() const {
    return viewManager ? viewManager->GetViewState() : nullptr;
}

bool ViewNudger::KeyVector(long key, bool shift, float r, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    switch (key) {
    case SymHome: out[1] += r; out[0] -= r; break;
    case SymUp: out[1] += r; break;
    case SymPrior: out[1] += r; out[0] += r; break;
    case SymEnd: out[1] -= r; out[0] -= r; break;
    case SymDown: out[1] -= r; break;
    case SymNext: out[1] -= r; out[0] += r; break;
    case SymLeft: out[0] -= r; break;
    case SymRight: out[0] += r; break;
    case SymClear: out[2] = shift ? -r : r; break;
    default: return false;
    }
    return true;
}

void ViewNudger::IntoViewAxes(const float angles[3], const float v[3], float out[3]) {
    // angles: pitch, heading, roll.  Composed in software, so no OpenGL
    // context (nor its current matrix mode) is needed or disturbed.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix4::Rotate(m, angles[2], 1);
    Matrix4::Rotate(m, angles[0], 0);
    Matrix4::Rotate(m, angles[1], 2);
    Matrix4 matrix;
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(m[i]);
    const float point[4] = {v[0], v[1], v[2], 1.0f};
    float mapped[4];
    matrix.Transform(point, mapped);
    for (int i = 0; i < 3; ++i) out[i] = mapped[i];
}

int ViewNudger::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) {
        if (code == ResetInteraction && activeKey != NoKey) {
            shift = fast = 0;
            KeyReleased();
        }
        return 0;
    }
    if (code == IdleTick) {
        if (activeKey != NoKey) NudgeStep();
        return 0;
    }
    if (!event || !(code & EV_INPUT) || !(code & (EV_KEYPRESS | EV_KEYRELEASE))) return 0;
    const long key = MainKeyOf(static_cast<long>(event->datum1));
    const bool release = !(code & EV_KEYPRESS);
    const bool afterControl = controlLast;
    // Control's own first press (X's state word is the one before it; a
    // repeat of a held Control already shows it down).
    if (!release) controlLast = IsControl(key) && !(event->datum2 & InteractionEvent::ControlDown);
    // A Control whose release went to another window (Ctrl+O's dialog) is
    // not held: a nudge key's own state word says whether it is, unless
    // Control's own first press came just before it.
    if (!release && IsNudgeKey(key) && !afterControl) fast = (event->datum2 & InteractionEvent::ControlDown) ? 1 : 0;
    const bool bracket = release && (key == SymBracketLeft || key == SymBracketRight);
    if (key < 256 && key != SymBraceLeft && key != SymBraceRight && !bracket) return 0;
    if (!release) return KeyDown(key, event->datum2);
    if (EndsKey(key, activeKey)) {
        KeyReleased();
        return 1;
    }
    if (IsShift(key)) shift = 0;
    if (IsControl(key) || IsAlt(key)) fast = 0;
    return 0;
}

// A key press: a nudge key becomes the active one, Shift and Control set
// their modes.  Shift down in the key's modifier state (X's word, so also
// a Shift pressed while another window had the keys) counts as pressed.
// Answers 1 while a key is active.
int ViewNudger::KeyDown(long key, intptr_t state) {
    const bool wasActive = activeKey != NoKey;
    if (IsNudgeKey(key)) {
        activeKey = key;
        if (state & InteractionEvent::ShiftDown) shift = 1;
    }
    if (IsShift(key)) shift = 1;
    if (IsControl(key)) fast = 1;
    if (activeKey == NoKey) return 0;
    if (!wasActive) {
        PosableStateBase* view = ViewPose();
        if (view) view->setContinuousChange(true);
        couplings.Take(view, NudgeSearchMask);
    }
    return 1;
}

void ViewNudger::KeyReleased() {
    activeKey = NoKey;
    couplings.Clear();
    if (PosableStateBase* view = ViewPose()) view->setContinuousChange(false);
}

// One idle tick with a key held: move (or turn) the view by one step.
void ViewNudger::NudgeStep() {
    PosableStateBase* view = ViewPose();
    if (!view) return;
    const int interval = FrameGovernor::IdleInterval();
    const bool turning = shift && activeKey != SymClear;
    double r;
    if (turning) {
        r = interval * 0.0025;
    } else {
        r = std::sqrt(2.0 / view->GetScale(PoseCurrentScale)) * interval * 0.025;
    }
    if (fast) r *= 20.0;
    // A view scale of 0 or below has no step size: moving would make the
    // view's position infinite or NaN for good.
    if (!std::isfinite(r)) return;

    if (activeKey == SymBraceLeft || activeKey == SymBraceRight) {
        if (PosableStateBase* perspective = viewManager->GetPerspectiveState()) {
            double s = perspective->GetScale(PoseCurrentScale);
            s += (activeKey == SymBraceLeft ? -0.1 : 0.1) * r;
            s = std::min(20.0, std::max(1.0, s));
            perspective->SetScale(static_cast<float>(s), PoseCurrentScale);
        }
    }
    float v[3];
    KeyVector(activeKey, shift != 0, static_cast<float>(r), v);

    couplings.Suspend(view, turning ? RotationBits : TranslationBits);
    if (turning) {
        view->Rotate(v[1], v[0], 0.0f, PoseCurrentOrientation);
    } else {
        const float* a = view->GetAngles(PoseCurrentOrientation);
        const float angles[3] = {a ? a[0] : 0.0f, a ? a[1] : 0.0f, a ? a[2] : 0.0f};
        float d[3];
        IntoViewAxes(angles, v, d);
        view->TranslateVector(d, PoseCurrentPosition);
    }
    couplings.Restore();
}
