// The averaging overview; see AveragingOverview.h.
#include "scene/AveragingOverview.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <new>

#include "core/KeywordTable.h"
#include "pose/PosableStateBase.h"

namespace {
// Keeps a composite's pose derived from its operands: an averaged or box-centred position, an
// averaged pitch and heading, and a scale fitted to the box. DerivePose works everything out
// afresh, while OnStateChanged, AddOperand and OperandRemoved update only what one operand
// affects. All of them reach the box through UpdateBox, which remembers for each side the operand
// that holds it and searches the whole list only when that holder leaves or moves inwards.
// reverseMask decides which parts follow. N_RECORDS must stay the fourth word, as the base class
// handles it by index 3.
constexpr const char* OverviewKeywords[] = {"PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "N_RECORDS", "TRACKING",
                                            "AVERAGE", "MEAN", "MIN_MAX", nullptr};
static_assert(OpensWithObjectWords(OverviewKeywords), "the object's own words first");
enum {
    kTracking = KeywordIndex(OverviewKeywords, "TRACKING"),
    kAverage = KeywordIndex(OverviewKeywords, "AVERAGE"),
    kMean = KeywordIndex(OverviewKeywords, "MEAN"),
    kMinMax = KeywordIndex(OverviewKeywords, "MIN_MAX")
};
const double Pi = 3.14159265358979323846;
// AxisBits are tested in reverseMask; AxisPairs are the matching masks handed to SetPosition.
const PoseMask AxisBits[3] = {0x100, 0x400, 0x1000};
const PoseMask AxisPairs[3] = {PoseX, PoseY, PoseZ};
}  // namespace

// The reverse mask given here is what the letters TPHS would set, so an overview whose file has no
// TRACKING line follows position, pitch, heading and scale.
AveragingOverview::AveragingOverview() : CompositeObject(0x10051500, 0x10051515) {
    SetFileType("AVERAGING_OVERVIEW", 1, 0);
    SetKeywords(OverviewKeywords);
    visible = 0;
}

Object* AveragingOverview::Create() { return new (std::nothrow) AveragingOverview(); }

const ObjectTypeRecord* AveragingOverview::GetTypeRecord() {
    static const ObjectTypeRecord* record = ObjectTypeRegistry::TableRecord(ObjectKind::AveragingOverview);
    return record;
}

PoseMask AveragingOverview::TrackingMask(const char* letters) {
    PoseMask m = 0;
    // Letters add up and their order does not matter; unknown ones are skipped and null counts as
    // empty.
    for (const char* c = letters ? letters : ""; *c; ++c) switch (*c) {
            case 'H': m |= 0x40000; break;
            case 'P': m |= 0x10000; break;
            case 'R': m |= 0x150000; break;
            case 'S': m |= 0x10000015; break;
            case 'T': m |= 0x1500; break;
            case 'X': m |= 0x100; break;
            case 'Y': m |= 0x400; break;
            case 'Z': m |= 0x1000; break;
            default: break;
        }
    return m;
}

std::string AveragingOverview::TrackingLetters(PoseMask m) {
    std::string s;
    // A full group is written as its one letter, so XYZ comes back as T. Otherwise the single
    // letters are listed, as for 0x50000, which gives PH because R needs 0x100000 as well.
    if ((m & 0x1500) == 0x1500) s += 'T';
    else {
        if (m & 0x100) s += 'X';
        if (m & 0x400) s += 'Y';
        if (m & 0x1000) s += 'Z';
    }
    if ((m & 0x150000) == 0x150000) s += 'R';
    else {
        if (m & 0x10000) s += 'P';
        if (m & 0x40000) s += 'H';
    }
    if ((m & 0x10000015) == 0x10000015) s += 'S';
    // No letter tracks nothing; a word without letters reads back as that.
    return s.empty() ? "NONE" : s;
}

int AveragingOverview::HandleKeyword(int index, char** fields) {
    switch (index) {
        case kTracking:  // TRACKING letters
            reverseMask = TrackingMask(FieldCount() >= 2 ? fields[1] : "");
            return 0;
        case kAverage:  // AVERAGE MEAN|MIN_MAX
            // A missing or different value selects the box centre.
            mean = FieldCount() >= 2 && !std::strcmp(fields[1], "MEAN");
            return 0;
        case kMean:  // MEAN and MIN_MAX are values of AVERAGE
        case kMinMax:
            return 0;
        default:
            return CompositeObject::HandleKeyword(index, fields);
    }
}

// The tracking and averaging settings are written too, so a reloaded
// overview behaves as this one does.
int AveragingOverview::WriteKindKeywords(FILE* out) {
    std::fprintf(out, "%s %s\n", "TRACKING", TrackingLetters(reverseMask).c_str());
    std::fprintf(out, "%s %s\n", "AVERAGE", mean ? "MEAN" : "MIN_MAX");
    return 0;
}

int AveragingOverview::AddOperand(PosableStateBase* operand) {
    const int n = CompositeObject::AddOperand(operand);
    // Only the new operand is compared with the sides, so adding one needs no pass over the
    // others.
    if (n > 0 && (reverseMask & (0x10000000 | PoseScale))) UpdateBox(operand, false);
    return n;
}

void AveragingOverview::OperandRemoved(PosableStateBase* operand) {
    // The base class calls this once the operand is off the list, so a new search cannot find it
    // again.
    if (reverseMask & (0x10000000 | PoseScale)) UpdateBox(operand, true);
}

void AveragingOverview::DerivePose() {
    if (!state) return;
    state->BeginChange();
    // The mean position has to be set before the box is measured, because UpdateBox takes the
    // radius from the overview's own position.
    if (mean && (reverseMask & 0x1500)) AveragePosition();
    if (reverseMask & 0x150000) AverageOrientation(reverseMask);
    if (reverseMask & (0x10000000 | PoseScale)) {
        // Old holders are dropped first; otherwise a value from before a change of origin could
        // remain the outermost.
        for (int axis = 0; axis < 3; ++axis) minimum[axis] = maximum[axis] = Side();
        for (PosableStateBase* operand : operands) UpdateBox(operand, false);
    }
    state->EndChange();
}

void AveragingOverview::OnStateChanged(PosableStateBase* changed, PoseMask mask) {
    if (!(mask & PoseCurrent) || !state) return;
    PoseMask m = reverseMask & mask;
    PoseMask notice = mask;
    const bool tracked = (m & 0x151500) != 0;
    // When nothing tracked has changed, notice keeps the full mask. That way an overview tracking
    // only S still updates its box when an operand moves.
    if (tracked) notice = m;
    state->BeginChange();
    if (tracked && (m & 0x1500) && mean) AveragePosition();
    if (tracked && (m & 0x150000)) AverageOrientation(reverseMask);
    // This comes after the averaging for the same reason as in DerivePose: the radius depends on
    // the new position.
    if ((notice & PosePosition) && (reverseMask & 0x10000000) && (reverseMask & 0x15)) UpdateBox(changed, false);
    state->EndChange();
}

void AveragingOverview::AveragePosition() {
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (PosableStateBase* operand : operands)
        if (const float* p = operand->GetPosition(PoseCurrentPosition)) {
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            // Operands without a position are left out of the divisor too, so they do not pull the
            // mean towards zero.
            ++n;
        }
    if (n == 0) return;
    // Only the tracked coordinates follow ('Y' alone tracks y only).
    PoseMask which = PoseCurrent;
    for (int c = 0; c < 3; ++c)
        if (reverseMask & AxisBits[c]) which |= AxisPairs[c];
    state->SetPosition(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), which);
}

void AveragingOverview::AverageOrientation(PoseMask tracked) {
    // Headings average on the circle (350 and 10 give 0, not 180); pitch
    // stays within -90..90 and averages plainly.
    double sine = 0, cosine = 0, pitch = 0;
    int n = 0;
    for (PosableStateBase* operand : operands)
        if (const float* a = operand->GetAngles(PoseCurrentOrientation)) {
            pitch += a[0];
            sine += std::sin(a[1] * Pi / 180.0);
            cosine += std::cos(a[1] * Pi / 180.0);
            ++n;
        }
    if (n == 0) return;
    // atan2 answers within -180..180, so headings of 200 and 220 average to -150, the same
    // direction as 210.
    double heading = (sine == 0 && cosine == 0) ? 0.0 : std::atan2(sine, cosine) * 180.0 / Pi;
    // Sines that should cancel, as for 350 and 10, can leave a tiny remainder, which is cleared
    // here.
    if (std::fabs(heading) < 1e-9) heading = 0.0;
    PoseMask which = PoseCurrent;
    if (tracked & 0x10000) which |= PosePitch;
    if (tracked & 0x40000) which |= PoseHeading;
    state->SetPitchHeading(float(pitch / n), float(heading), which);
}

void AveragingOverview::UpdateBox(PosableStateBase* changed, bool removed) {
    // Setting the pose below may lead back here; busy makes such a nested call return at once. It
    // must be cleared on every way out after this point.
    if (busy || !state) return;
    busy = true;
    for (int axis = 0; axis < 3; ++axis) {
        UpdateSide(minimum[axis], axis, changed, removed, true);
        UpdateSide(maximum[axis], axis, changed, removed, false);
    }
    if (!mean) {
        float centre[3];
        const float* own = OwnPosition();
        for (int c = 0; c < 3; ++c)
            centre[c] = minimum[c].holder && maximum[c].holder ? (minimum[c].value + maximum[c].value) / 2
                                                               : own[c];
        state->SetPosition(centre[0], centre[1], centre[2], PoseCurrentPosition);
    }
    // The position is read again because the box centre may just have been set.
    const float* own = OwnPosition();
    float r = 0.0f;
    for (int c = 0; c < 3; ++c) {
        // The radius is the largest distance along one axis, not a diagonal. With x from -10 to 30
        // and the other axes at 0, the centre is 10, the radius 20 and the scale 500 / 20 = 25.
        if (maximum[c].holder) r = std::fmax(r, maximum[c].value - own[c]);
        if (minimum[c].holder) r = std::fmax(r, own[c] - minimum[c].value);
    }
    // The floor of 1 avoids a division by zero when all operands share one point, and limits the
    // scale to 500.
    radius = r >= 1.0f ? r : 1.0f;
    state->SetScale(500.0f / radius, PoseCurrentScale);
    busy = false;
}

void AveragingOverview::UpdateSide(Side& side, int axis, PosableStateBase* changed, bool removed, bool smaller) {
    auto beyond = [smaller](float a, float b) { return smaller ? a < b : a > b; };
    if (removed) {
        // Losing an operand that does not hold this side leaves the side as it is.
        if (side.holder == changed) SearchSide(side, axis, smaller);
        return;
    }
    const float* p = changed ? changed->GetPosition(PoseCurrentPosition) : nullptr;
    if (!p) return;
    if (!side.holder) {
        side.holder = changed;
        side.value = p[axis];
    } else if (side.holder != changed) {
        // With a minimum of 5 held by one operand, another moving to 3 takes over the side. If
        // that one then moves to 7, it is no longer beyond 3, and the search below finds the 5
        // again.
        if (beyond(p[axis], side.value)) {
            side.holder = changed;
            side.value = p[axis];
        }
    } else if (beyond(p[axis], side.value)) {
        side.value = p[axis];
    } else {
        SearchSide(side, axis, smaller);  // the holder moved inwards
    }
}

void AveragingOverview::SearchSide(Side& side, int axis, bool smaller) {
    // If nobody has a position the side stays without a holder. Its value is then stale, and
    // UpdateBox does not use it.
    side.holder = nullptr;
    auto consider = [&](const PosableStateBase* s) {
        const float* p = s ? const_cast<PosableStateBase*>(s)->GetPosition(PoseCurrentPosition) : nullptr;
        if (!p) return;
        // The comparison is strict, so on a tie the first one found keeps the side.
        if (!side.holder || (smaller ? p[axis] < side.value : p[axis] > side.value)) {
            side.holder = s;
            side.value = p[axis];
        }
    };
    if (!(reverseMask & 0x1500)) consider(state);
    for (PosableStateBase* operand : operands) consider(operand);
}

void AveragingOverview::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    glColor3f(1, 1, 1);
    DrawWireCube(context, OwnPosition(), radius);
}
