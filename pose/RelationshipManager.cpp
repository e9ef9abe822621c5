// The registry that links pose states to their couplings and composite
// objects, and delivers (or holds until the idle pass) their change notices.
#include "pose/RelationshipManager.h"

#include <algorithm>
#include <cstring>

#include "pose/PosableStateBase.h"

// Keeps one row for each registered state and carries pose changes to the relationships listed on
// it. NoteChange delivers at once when SceneReady answers true; otherwise it merges the mask into
// the row, and FlushChanges delivers it later. Relationships are called with this class's lock
// released, so delivery works from copied lists. The registry is a separate list, which
// FindRelationships searches when the caller supplies none.
RelationshipManager& RelationshipManager::Instance() {
    // Never deleted: states and relationships may outlive static destruction.
    static RelationshipManager* instance = new RelationshipManager;
    return *instance;
}

// The constructing thread becomes the one where changes count as ready by default, so the first
// call to Instance must come from the thread that may run couplings.
RelationshipManager::RelationshipManager() : builderThread(std::this_thread::get_id()) {}

void RelationshipManager::SetSceneReadyTest(SceneReadyTest test) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    sceneReady = std::move(test);
}

bool RelationshipManager::SceneReady() const {
    SceneReadyTest test;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The test is copied so that it runs without the lock and stays valid if another thread
        // installs a new one meanwhile.
        test = sceneReady;
    }
    if (test) return test();
    return std::this_thread::get_id() == builderThread;
}

// Call with the lock held. The row is found by id alone, so it may hold a substitute or no state;
// callers that care must compare row->state.
RelationshipManager::Row* RelationshipManager::RowOf(const PosableStateBase* state) {
    if (!state) return nullptr;
    int id = state->GetRelationshipRow();
    if (id < 0 || id >= int(rows.size())) return nullptr;
    return &rows[id];
}

const RelationshipManager::Row* RelationshipManager::RowOf(const PosableStateBase* state) const {
    return const_cast<RelationshipManager*>(this)->RowOf(state);
}

int RelationshipManager::Register(PosableStateBase* state) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    rows.emplace_back();
    rows.back().state = state;
    liveCount += 1;
    // The id is the index of the new row: with rows 0 to 2 present, the answer is 3. The state
    // must report it from GetRelationshipRow for later calls to find the row.
    return int(rows.size()) - 1;
}

// Drops the state; each relationship on its row loses it, and one left with
// fewer participants than it needs is deleted.  A row that was handed to a
// substitute no longer holds the state: then nothing happens.
void RelationshipManager::Unregister(PosableStateBase* state) {
    PosableStateRelationship* r = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        Row* row = RowOf(state);
        if (!row || row->state != state) return;
        row->state = nullptr;
        // The held mask goes with the state, so a later flush has nothing to deliver for it.
        row->pendingMask = 0;
    }
    // The front entry is read afresh on each pass because RemoveState and the destructor may
    // change the list while the lock is free.
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            Row* row = RowOf(state);
            if (row->relationships.empty()) break;
            r = row->relationships.front();
        }
        // RemoveState must leave r itself alive, since its participants are counted below.
        r->RemoveState(state);
        {
            // A relationship that did not take itself off must not loop here.
            std::lock_guard<std::recursive_mutex> guard(lock);
            Row* row = RowOf(state);
            row->relationships.remove(r);
        }
        if (r->CountStates() < r->MinimumParticipants()) delete r;
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    RowOf(state)->relationships.clear();
    // Reached only when the row still held this state, so a second Unregister, or one for a
    // replaced state, does not lower the count.
    liveCount -= 1;
}

// The row keeps its id and held mask, so a change noted for oldState is later delivered for
// newState. The live count stays the same because one state takes the other's place.
void RelationshipManager::Replace(PosableStateBase* oldState, PosableStateBase* newState) {
    RelationshipList list;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        Row* row = RowOf(oldState);
        if (!row) return;
        row->state = newState;
        list = row->relationships;
    }
    // Walks a copy, since ReplaceState may edit the row's own list.
    for (PosableStateRelationship* r : list) r->ReplaceState(oldState, newState);
}

// Delivers to every relationship of the row, newest first; a relationship
// that a delivery removed from the row is skipped.
static void Deliver(RelationshipManager& manager, PosableStateBase* state, PoseMask mask,
                    const RelationshipList& snapshot) {
    for (PosableStateRelationship* r : snapshot) {
        // The row is read again before each call. Only pointers are compared, so a relationship
        // that an earlier delivery took off the row and deleted is not dereferenced.
        RelationshipList now = manager.RowRelationships(state);
        if (std::find(now.begin(), now.end(), r) == now.end()) continue;
        r->OnStateChanged(state, mask);
    }
}

void RelationshipManager::NoteChange(PosableStateBase* state, PoseMask mask) {
    if (!state) return;
    // Asked before locking, because an installed test is outside code and must not run under the
    // lock.
    const bool ready = SceneReady();
    RelationshipList snapshot;
    PoseMask m;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        Row* row = RowOf(state);
        if (!row) return;
        if (!ready) {
            // Repeated changes merge into one later notice: 0x1 followed by 0x4 is held as 0x5.
            row->pendingMask |= mask;
            anyPending = true;
            return;
        }
        // Picks up whatever was held earlier, so 0x4 with 0x1 pending is delivered once as 0x5 and
        // the flush does not repeat it.
        m = mask | row->pendingMask;
        row->pendingMask = 0;
        snapshot = row->relationships;
    }
    Deliver(*this, state, m, snapshot);
}

void RelationshipManager::FlushChanges() {
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (!anyPending) return;
    }
    if (!SceneReady()) return;
    // The lock is taken for one row at a time and the size is read on each pass, so a delivery may
    // register new states while the loop runs.
    for (size_t i = 0;; ++i) {
        PosableStateBase* state;
        PoseMask m;
        RelationshipList snapshot;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (i >= rows.size()) {
                anyPending = false;
                break;
            }
            Row& row = rows[i];
            if (!row.pendingMask) continue;
            m = row.pendingMask;
            row.pendingMask = 0;
            state = row.state;
            snapshot = row.relationships;
        }
        if (state) Deliver(*this, state, m, snapshot);
    }
}

void RelationshipManager::AddRelationship(PosableStateRelationship* r, PosableStateBase* state) {
    if (!r || !state) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Duplicates are not filtered: adding r twice makes each delivery call it twice, until
    // RemoveRelationship drops both entries.
    if (Row* row = RowOf(state)) row->relationships.push_front(r);
}

void RelationshipManager::RemoveRelationship(PosableStateRelationship* r, PosableStateBase* state) {
    if (!r || !state) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (Row* row = RowOf(state)) row->relationships.remove(r);
}

void RelationshipManager::AddToRegistry(PosableStateRelationship* r) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    registry.push_back(r);
}

// Each entry equal to r is replaced by the last entry.
void RelationshipManager::RemoveFromRegistry(PosableStateRelationship* r) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (size_t i = 0; i < registry.size();) {
        if (registry[i] == r) {
            // The index stays put because the entry moved in must be tested too. Order is not
            // kept: removing B from A, B, C, D leaves A, D, C.
            registry[i] = registry.back();
            registry.pop_back();
        } else {
            ++i;
        }
    }
}

RelationshipList RelationshipManager::RowRelationships(const PosableStateBase* state) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    const Row* row = RowOf(state);
    return row ? row->relationships : RelationshipList();
}

PoseMask RelationshipManager::PendingMask(const PosableStateBase* state) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    const Row* row = RowOf(state);
    return row ? row->pendingMask : 0;
}

// Each criteria bit adds a test and a candidate must pass all that are selected; with no bits set,
// every non-null candidate is returned. Arguments whose test is not selected are ignored.
RelationshipList RelationshipManager::FindRelationships(unsigned criteria, PosableStateBase* a,
                                                        PosableStateBase* b, void* owner,
                                                        PoseMask mask, const char* className,
                                                        const RelationshipList* list) const {
    RelationshipList candidates;
    if (list) {
        candidates = *list;
    } else {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Copied so that the virtual calls below run without the lock.
        candidates.assign(registry.begin(), registry.end());
    }
    RelationshipList result;
    for (PosableStateRelationship* r : candidates) {
        if (!r) continue;
        if ((criteria & FindBySource) && r->GetSource(-1) != a) continue;
        if ((criteria & FindByTarget) && r->GetTarget(-1) != b) continue;
        if (criteria & FindBetween) {
            PosableStateBase* s = r->GetSource(-1);
            PosableStateBase* t = r->GetTarget(-1);
            if (!((s == a && t == b) || (s == b && t == a))) continue;
        }
        if ((criteria & FindByOwner) && r->GetOwner() != owner) continue;
        // The mask tests are values of one field, not separate flags: Equals (0x030) has the bits
        // of both Meets and Misses, so the whole field must be compared.
        const unsigned field = criteria & FindMaskField;
        if (field == FindMaskMeets || field == FindMaskMisses || field == FindMaskEquals ||
            field == FindMaskCovers) {
            const PoseMask d = (criteria & FindForward) ? PoseForward : PoseReverse;
            // With an effective mask of 0x6 and a wanted mask of 0x2, Meets and Covers pass while
            // Misses and Equals fail.
            const PoseMask em = r->EffectiveMask(d);
            bool pass = true;
            if (field == FindMaskMeets) pass = (em & mask) != 0;
            else if (field == FindMaskMisses) pass = (em & mask) == 0;
            else if (field == FindMaskEquals) pass = em == mask;
            else pass = (em & mask) == mask;
            if (!pass) continue;
        }
        const char* cls = r->RelationshipClass();
        // A null className fails every candidate here, but switches off the opposite test on the
        // next line.
        if ((criteria & FindClassIs) && (!className || std::strcmp(cls, className))) continue;
        if ((criteria & FindClassIsNot) && className && !std::strcmp(cls, className)) continue;
        // Adding at the front reverses the candidates: A, B, C come back as C, B, A.
        result.push_front(r);
    }
    return result;
}

RelationshipList RelationshipManager::FindLocksBetween(PosableStateBase* a, PosableStateBase* b,
                                                       const RelationshipList* list) const {
    // The class name is compared as text, so a derived lock that reports another name is not
    // found.
    return FindRelationships(FindClassIs | FindBetween, a, b, nullptr, 0, "PosableStateLock", list);
}

RelationshipList RelationshipManager::FindRelationshipsOnto(PosableStateBase* state, PoseMask mask,
                                                            const char* className,
                                                            const RelationshipList* list) const {
    // 0x092 combines FindByTarget, FindMaskMeets and FindForward; 0x192 adds FindClassIs, needed
    // only when a class name is given.
    unsigned criteria = className ? 0x192 : 0x092;
    return FindRelationships(criteria, nullptr, state, nullptr, mask | PoseForward, className, list);
}
