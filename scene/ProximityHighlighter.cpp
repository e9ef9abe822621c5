// The proximity highlighter; see ProximityHighlighter.h.
#include "scene/ProximityHighlighter.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/InputMediator.h"
#include "core/KeywordTable.h"
#include "core/Vec3.h"
#include "pose/PosableStateBase.h"

namespace {
// Measures the distances between a composite's operands, picks the closest pair and reports its
// approach and parting as user events. Changes of the operands or their current poses refill cells
// of a distance matrix, from which FindClosest derives the pair; Refresh then moves the highlight
// or ends the proximity state. Drawing only reads the resulting state and radius. ComputeAll
// writes cells without sizing the matrix, so its callers run FitMatrix first.
constexpr const char* ProximityKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "N_RECORDS", "THRESHOLD",
                                             "TRACKING", "ON", "OFF", nullptr};
static_assert(OpensWithObjectWords(ProximityKeywords), "the object's own words first");
// Taken from the table itself, so the cases in HandleKeyword stay right when a word is inserted or
// moved.
enum {
    kThreshold = KeywordIndex(ProximityKeywords, "THRESHOLD"),
    kTracking = KeywordIndex(ProximityKeywords, "TRACKING"),
    kOn = KeywordIndex(ProximityKeywords, "ON"),
    kOff = KeywordIndex(ProximityKeywords, "OFF")
};
}

ProximityHighlighter::ProximityHighlighter() : CompositeObject(0x10001500, 0x10001515) {
    SetFileType("PROXIMITY_HIGHLIGHTER", 1, 0);
    SetKeywords(ProximityKeywords);
}

Object* ProximityHighlighter::Create() { return new (std::nothrow) ProximityHighlighter(); }

const ObjectTypeRecord* ProximityHighlighter::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::ProximityHighlighter);
    return record;
}

int ProximityHighlighter::HandleKeyword(int index, char** fields) {
    switch (index) {
        case kThreshold: {  // THRESHOLD t
            double t = -1.0;
            // The upper bound keeps 60 * threshold, which FindClosest computes, inside float: at
            // most 6e31 against about 3.4e38.
            if (FieldCount() < 2 || !ReadFileNumber(fields[1], t) || t < 0 || t > 1.0e30) {
                Messages::RefusePrinted("THRESHOLD needs one finite number of 0 or more\n");
                return 1;
            }
            threshold = float(t);
            return 0;
        }
        case kTracking:  // TRACKING ON|OFF
            // Only the exact word OFF turns tracking off; a missing or different value turns it
            // on.
            if (FieldCount() >= 2 && !std::strcmp(fields[1], "OFF")) {
                reverseMask &= ~PoseMask(0x1500);
                visible = 0;
            } else {
                reverseMask |= 0x1500;
            }
            return 0;
        case kOn:  // ON and OFF are values of TRACKING
        case kOff:
            return 0;
        default:
            return CompositeObject::HandleKeyword(index, fields);
    }
}

int ProximityHighlighter::WriteKindKeywords(FILE* out) {
    std::fprintf(out, "%s %f\n", "THRESHOLD", threshold);
    std::fprintf(out, "%s %s\n", "TRACKING", Tracking() ? "ON" : "OFF");
    return 0;
}

int ProximityHighlighter::AddOperand(PosableStateBase* operand) {
    const int n = CompositeObject::AddOperand(operand);
    if (n == 0 || loading) return n;
    // Growing wipes the stored distances, so every pair is measured again; otherwise the new
    // operand's own pairs, at index n - 1, are enough.
    if (!FitMatrix())
        ComputeOperand(n - 1);
    else
        ComputeAll();
    Refresh();
    return n;
}

void ProximityHighlighter::OperandRemoved(PosableStateBase* operand) {
    (void)operand;
    if (loading) return;
    // AddOperand skips the sizing while loading, so the matrix may still be too small here. Every
    // pair is then measured, because a removal can shift the indices the cells are stored under.
    FitMatrix();
    ComputeAll();
    Refresh();
}

void ProximityHighlighter::DerivePose() {
    FitMatrix();
    ComputeAll();
    Refresh();
}

void ProximityHighlighter::OnStateChanged(PosableStateBase* changed, PoseMask mask) {
    if (!(mask & PoseCurrent) || loading) return;
    bool any = false;
    // The loop runs on after a match, so a state held at several indices has each of them
    // measured; the highlight is refreshed once at the end.
    for (int i = 0; i < OperandCount(); ++i)
        if (operands[size_t(i)] == changed) {
            ComputeOperand(i);
            any = true;
        }
    if (any) Refresh();
}

bool ProximityHighlighter::FitMatrix() {
    const int n = OperandCount();
    if (n <= matrixSize) return false;
    // Rounds up to a multiple of 5: 1 operand gives 5, 6 give 10. The old cells are dropped, since
    // the row length changes with the size, and the matrix never shrinks.
    matrixSize = (n + 4) / 5 * 5;
    matrix.assign(size_t(matrixSize) * size_t(matrixSize), -1.0f);
    return true;
}

float ProximityHighlighter::Measure(int i, int j) const {
    const float* a = operands[size_t(i)]->GetPosition(PoseCurrentPosition);
    const float* b = operands[size_t(j)]->GetPosition(PoseCurrentPosition);
    // A negative distance marks a pair that cannot be measured; FindClosest passes over it.
    if (!a || !b) return -1.0f;
    const double r = vec3::Distance(a, b);
    return std::isfinite(r) ? float(r) : -1.0f;
}

void ProximityHighlighter::ComputeAll() {
    const int n = OperandCount();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) Cell(i, j) = Measure(i, j);
    FindClosest();
}

void ProximityHighlighter::ComputeOperand(int k) {
    FitMatrix();
    const int n = OperandCount();
    // Cells are kept only for first index < second, so operand k is a column for earlier operands
    // and a row for later ones. With k = 2 of 4, the cells are (0,2), (1,2) and (2,3).
    for (int j = 0; j < n; ++j) {
        if (j < k) Cell(j, k) = Measure(j, k);
        if (j > k) Cell(k, j) = Measure(k, j);
    }
    FindClosest();
}

void ProximityHighlighter::FindClosest() {
    const int n = OperandCount();
    // Pairs farther apart than this do not count at all: 3600 for the default threshold of 60.
    // Each operand looks only at later ones, so a pair is seen once and the last operand's nearest
    // stays -1; on a tie the earlier pair wins.
    const float limit = 60.0f * threshold;
    nearest.assign(size_t(n), -1);
    nearestDistance.assign(size_t(n), 0.0f);
    closestFirst = closestSecond = -1;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const float d = Cell(i, j);
            if (d < 0 || d > limit) continue;
            if (nearest[size_t(i)] < 0 || d < nearestDistance[size_t(i)]) {
                nearest[size_t(i)] = j;
                nearestDistance[size_t(i)] = d;
            }
        }
        // closestDistance still holds the previous run's value until a pair is found, hence the
        // test of closestFirst before the comparison.
        if (nearest[size_t(i)] >= 0 && (closestFirst < 0 || nearestDistance[size_t(i)] < closestDistance)) {
            closestFirst = i;
            closestSecond = nearest[size_t(i)];
            closestDistance = nearestDistance[size_t(i)];
        }
    }
}

void ProximityHighlighter::Refresh() {
    if (closestFirst >= 0)
        UpdateHighlight();
    else if (proximityState != Outside)
        LeaveProximity();
}

void ProximityHighlighter::LeaveProximity() {
    // Set before the event and StateChanged go out, so that a redraw they cause finds the state
    // Outside and draws no cube.
    proximityState = Outside;
    // Only states that are still operands are named (one replaced or
    // removed since may be gone).
    for (PosableStateBase*& s : highlighted)
        if (std::find(operands.begin(), operands.end(), s) == operands.end()) s = nullptr;
    Post(EventCode::OutOfProximity());
    // The cube goes from the screen although the own pose stays.
    StateChanged(state, PoseCurrent);
}

void ProximityHighlighter::UpdateHighlight() {
    if (!state || closestFirst < 0) return;
    const float* a = operands[size_t(closestFirst)]->GetPosition(PoseCurrentPosition);
    const float* b = operands[size_t(closestSecond)]->GetPosition(PoseCurrentPosition);
    if (!a || !b) return;
    highlighted[0] = operands[size_t(closestFirst)];
    highlighted[1] = operands[size_t(closestSecond)];
    state->BeginChange();
    if (Tracking()) {
        // The midpoint with half the distance reaches both operands: at 0 and 40 on one axis, the
        // centre is 20 and the radius 20. Without tracking the centre stays, and the radius
        // reaches the farther operand.
        state->SetPosition((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, PoseCurrentPosition);
        radius = closestDistance / 2;
    } else {
        const float* own = OwnPosition();
        auto distance = [own](const float* p) { return float(vec3::Distance(p, own)); };
        radius = std::fmax(distance(a), distance(b));
    }
    // Written as a negation so that NaN also becomes 1. Coinciding operands give radius 0, which
    // would divide by zero below; now the scale is at most 500.
    if (!(radius >= 1.0f)) radius = 1.0f;
    state->SetScale(500.0f / radius, PoseCurrentScale);
    state->EndChange();

    // With threshold 60 the pair is outside above 66 and very near below 30, and stops being very
    // near only above 33, so jitter around 30 does not repeat events. One call posts at most one
    // event: a jump from outside to 20 posts just InCloseProximity, and one from very near to 70
    // just OutOfProximity.
    const float d = closestDistance, t = threshold;
    if (d > 1.1f * t) {
        if (proximityState != Outside) {
            proximityState = Outside;
            Post(EventCode::OutOfProximity());
        }
    } else if (d < 0.5f * t) {
        if (proximityState != InCloseProximity) {
            proximityState = InCloseProximity;
            Post(EventCode::InCloseProximity());
        }
    } else if (proximityState == Outside) {
        proximityState = InProximity;
        Post(EventCode::InProximity());
    } else if (proximityState == InCloseProximity && d > 0.55f * t) {
        proximityState = InProximity;
        Post(EventCode::OutOfCloseProximity());
    }
}

void ProximityHighlighter::Post(uint32_t code) {
    // The pair's states, as the naming tree's things that the script bridge
    // names (TellableInterface is where GetAddress lives).
    TellableInterface* a = highlighted[0];
    TellableInterface* b = highlighted[1];
    // The pointers travel as integers made from TellableInterface*, so a receiver must cast back
    // to that same type; a state cleared by LeaveProximity arrives as 0.
    UserEventMediator().PostEvent(code, reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b));
}

void ProximityHighlighter::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    if (proximityState == Outside) return;
    glColor3f(float(proximityState - 1), 1.0f, 1.0f);
    glLineWidth(float(proximityState));
    DrawWireCube(context, OwnPosition(), radius);
}
