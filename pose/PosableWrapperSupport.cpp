// Wrapper supports: the per-channel lists of attached wrappers, and the
// interpolation of per-record positions that places them.
#include "pose/PosableWrapperSupport.h"

#include <algorithm>
#include <cmath>

#include "core/InputMediator.h"
#include "pose/PosableStateBase.h"
#include "pose/PosableStateUser.h"
#include "pose/PosableStateWrapper.h"

// ---- PosableWrapperSupport ----

PosableWrapperSupport::~PosableWrapperSupport() {
    // By now the derived destructor has run and the lists are gone. The client list also names
    // wrappers that sit on no list, so clearing pointers through the lists alone would leave those
    // wrappers with a dangling support.
    const std::vector<PosableStateWrapper*> named = clients;
    for (PosableStateWrapper* w : named) w->ForgetSupport();
}

PosableStateBase* PosableWrapperSupport::GetSupportState() {
    // A cross-cast: the two classes are unrelated, so it succeeds when the concrete data object
    // derives from both. PlaceWrapper takes null as an origin of zero.
    PosableStateUser* user = dynamic_cast<PosableStateUser*>(this);
    return user ? user->GetPosableState() : nullptr;
}

void PosableWrapperSupport::AddClient(PosableStateWrapper* w) {
    if (w && std::find(clients.begin(), clients.end(), w) == clients.end()) clients.push_back(w);
}

void PosableWrapperSupport::RemoveClient(PosableStateWrapper* w) {
    clients.erase(std::remove(clients.begin(), clients.end(), w), clients.end());
}

void PosableWrapperSupport::Insert(WrapperList* list, PosableStateWrapper* w) {
    // Removing first also covers a w already on this list, which then moves to the head instead of
    // appearing twice. Remove clears w's list pointer, so SetList has to come last.
    Remove(w);
    list->members.insert(list->members.begin(), w);
    w->SetList(list);
}

void PosableWrapperSupport::Remove(PosableStateWrapper* w) {
    WrapperList* list = w->GetList();
    if (!list) return;
    list->members.erase(std::remove(list->members.begin(), list->members.end(), w), list->members.end());
    w->SetList(nullptr);
}

bool PosableWrapperSupport::AttachWrapper(PosableStateWrapper* w) {
    // The range of the index is checked here, so a wrapper whose position lies outside the records
    // is refused and stays where it was.
    WrapperList* list = FindWrapperList(w, false, false);
    if (!list || w->GetList() == list) return false;
    Insert(list, w);
    w->SetSupport(this);
    return true;
}

bool PosableWrapperSupport::DetachWrapper(PosableStateWrapper* w) {
    // The position is not checked, so a wrapper that has run off the data can still be detached.
    // Its channel entry must still name the list it is on. The support pointer is left alone.
    WrapperList* list = FindWrapperList(w, true, true);
    if (!list) return false;
    Remove(w);
    return true;
}

bool PosableWrapperSupport::ReplaceWrapper(PosableStateWrapper* w) {
    WrapperList* list = FindWrapperList(w, true, false);
    if (list) {
        if (w->GetList() != list) Insert(list, w);
        return true;
    }
    Remove(w);
    return false;
}

// ---- InterpolationSupport ----

InterpolationSupport::InterpolationSupport() { SetChannelCount(1); }

InterpolationSupport::~InterpolationSupport() {
    // The lists are freed with this object, so the wrappers' list pointers are cleared first;
    // their support pointers follow in the base destructor.
    for (auto& list : lists)
        if (list)
            for (PosableStateWrapper* w : list->members) w->SetList(nullptr);
}

void InterpolationSupport::SetChannelCount(int n) {
    if (n < 1) n = 1;
    if (n == channelCount) return;
    // Going from 3 channels to 1 clears the list pointers of wrappers on channels 1 and 2 before
    // resize frees those lists. Kept lists are held by unique_ptr, so their addresses survive the
    // resize and wrappers may go on pointing at them.
    for (size_t c = size_t(n); c < lists.size(); ++c)
        if (lists[c])
            for (PosableStateWrapper* w : lists[c]->members) w->SetList(nullptr);
    lists.resize(size_t(n));
    splines.resize(size_t(n));
    channelCount = n;
}

std::vector<PosableStateWrapper*> InterpolationSupport::Attached(int channel) const {
    // The members are returned as a copy, so a caller can attach or detach wrappers while looping
    // over them.
    if (channel < 0 || channel >= channelCount || !lists[size_t(channel)]) return {};
    return lists[size_t(channel)]->members;
}

bool InterpolationSupport::IsWholeIndex(PosableStateWrapper* w) {
    return w->GetIndexFloat(0) == float(w->GetIndexInt(0));
}

WrapperList* InterpolationSupport::FindWrapperList(PosableStateWrapper* w, bool noCreate, bool anyIndex) {
    const int channel = w->GetIndexInt(2);
    if (channel < 0 || channel >= channelCount) return nullptr;
    const int last = RecordCount(channel) - 1;
    if (!anyIndex) {
        const float t = w->IndexIs(0, "end") ? float(last) : w->GetIndexFloat(0);
        // Written as a negated range test so that NaN fails too. With 10 records, 9.0 passes and
        // 9.5 does not; with no records last is -1 and nothing passes, "end" included.
        if (!(t >= 0.0f && t <= float(last))) return nullptr;
    }
    std::unique_ptr<WrapperList>& list = lists[size_t(channel)];
    if (!list) {
        if (noCreate) return nullptr;
        list = std::make_unique<WrapperList>();
        return list.get();
    }
    // With noCreate a list is returned just when w is already on it, which is how DetachWrapper
    // learns that w is not attached to this channel.
    if (w->GetList() == list.get()) return list.get();
    return noCreate ? nullptr : list.get();
}

CubicSpline* InterpolationSupport::SplineFor(int channel, const float* points, int count) {
    // The cache is keyed on array address and count, so values changed in place go unnoticed here;
    // MoveRecordToWrapper passes such a change on through UpdatePoint.
    std::unique_ptr<Spline>& s = splines[size_t(channel)];
    if (!s) s = std::make_unique<Spline>();
    // The records may have been rebuilt since the spline was made: a spline
    // over another array, or another count, is made again.
    if (s->points != points || s->count != count) {
        s->curve.SetPoints(points, count);
        s->points = points;
        s->count = count;
    }
    return &s->curve;
}

// An index change (PoseReverse) places the whole current position; otherwise the mask shrinks to
// the position pairs asked for. For example, PoseCurrent with PoseX and PoseHeading, 0x008C0300,
// becomes 0x00800300. A mask of 0 on return means this call placed nothing.
void InterpolationSupport::PlaceWrapper(PosableStateWrapper* w, PoseMask* mask) {
    *mask = (*mask & PoseReverse) ? (*mask | PoseCurrentPosition) : (*mask & PoseCurrentPosition);
    const int channel = w->GetIndexInt(2);
    const int count = RecordCount(channel);
    if (w->IndexIs(0, "end")) {
        *mask = 0;
        // The text is replaced by the number of the last record, so the wrapper does not follow
        // records added later. The setter ends with IndexChanged, which is left to do the placing.
        w->SetIndexInt(count - 1, 0);
        return;
    }
    // Another text names no record: it is out of the data like a number
    // beyond it.
    const bool text = w->GetIndexType(0) == IndexEntry::String;
    const float t = w->GetIndexFloat(0);
    const float* positions = channel >= 0 && channel < channelCount ? RecordPositions(channel) : nullptr;
    if (text || !positions || !(t >= 0.0f && t <= float(count - 1))) {
        *mask = 0;
        // The cast to TellableInterface comes before the integer conversion because base and
        // derived addresses can differ; a receiver must convert the datum back to that same type.
        UserEventMediator().PostEvent(EventCode::InterpolationBounds(),
                                      reinterpret_cast<intptr_t>(static_cast<TellableInterface*>(w)));
        return;
    }
    float base[3] = {0.0f, 0.0f, 0.0f};
    if (PosableStateBase* s = GetSupportState())
        if (const float* p = s->GetPosition(PoseCurrentPosition))
            for (int k = 0; k < 3; ++k) base[k] = p[k];
    float point[3];
    bool placed = false;
    std::string method;
    w->GetIndexString(1, method);
    if (w->GetDimensions() > 1 && method == "cubic_spline")
        placed = SplineFor(channel, positions, count)->Evaluate(t, point);
    // Linear blending serves other methods and also a spline whose Evaluate returns false. For t =
    // 2.25, i is 2 and f is 0.25, giving 0.75 of record 2 plus 0.25 of record 3. On the last
    // record b falls back to a, so nothing past the array is read.
    if (!placed) {
        const int i = std::min(int(t), count - 1);
        const float f = t - float(i);
        const float* a = positions + 3 * i;
        const float* b = i + 1 < count ? a + 3 : a;
        for (int k = 0; k < 3; ++k) point[k] = a[k] * (1.0f - f) + b[k] * f;
    }
    for (int k = 0; k < 3; ++k) point[k] += base[k];
    w->SetPositionVector(point, *mask);
}

int InterpolationSupport::NamedRecord(PosableStateWrapper* w, int count) {
    if (w->IndexIs(0, "end")) return count - 1;
    if (w->GetIndexType(0) == IndexEntry::String) return -1;
    const int record = w->GetIndexInt(0);
    // A position between records names none: 2.5 gives -1, so a hand move there changes no data.
    // The result is not range-checked; the caller does that.
    if (!IsWholeIndex(w)) return -1;
    return record;
}

void InterpolationSupport::MoveRecordToWrapper(PosableStateWrapper* w, PoseMask* mask) {
    const int channel = w->GetIndexInt(2);
    const int count = RecordCount(channel);
    const int record = NamedRecord(w, count);
    if (channel < 0 || channel >= channelCount || record < 0 || record > count - 1) {
        *mask = 0;
        return;
    }
    // The inverse of PlaceWrapper's last step: records are relative to the data object, so with
    // the object at x = 100 and the wrapper at x = 130 the record gets 30.
    float local[3] = {0.0f, 0.0f, 0.0f};
    if (const float* p = w->GetPosition(PoseCurrentPosition))
        for (int k = 0; k < 3; ++k) local[k] = p[k];
    if (PosableStateBase* s = GetSupportState())
        if (const float* p = s->GetPosition(PoseCurrentPosition))
            for (int k = 0; k < 3; ++k) local[k] -= p[k];
    if (!SetRecordPosition(record, local, mask, channel)) {
        *mask = 0;
        return;
    }
    // A spline built over another array or count is skipped, since SplineFor rebuilds it at the
    // next cubic placement.
    std::unique_ptr<Spline>& s = splines[size_t(channel)];
    if (s && (*mask & PosePosition) && s->points == RecordPositions(channel) && s->count == count)
        s->curve.UpdatePoint(record);
}

bool InterpolationSupport::SetRecordPosition(int record, const float p[3], PoseMask* mask, int channel) {
    const int count = RecordCount(channel);
    float* positions = RecordPositions(channel);
    if (record < 0 || record >= count || !positions) return false;
    // Either bit of a pair selects its coordinate. A mask of 0x3300 writes x and z of the record
    // and keeps y; record 4 starts at float 12.
    float* target = positions + 3 * record;
    const PoseMask pairs[3] = {PoseX, PoseY, PoseZ};
    for (int k = 0; k < 3; ++k)
        if (*mask & pairs[k]) target[k] = p[k];
    *mask &= PosePosition;
    return true;
}
