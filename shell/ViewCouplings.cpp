// The couplings a navigation interactor suspends while it moves a view.
#include "shell/ViewCouplings.h"

#include <algorithm>

#include "pose/PosableStateLock.h"
#include "pose/RelationshipManager.h"

namespace {

// The couplings of class PosableStateLock onto view, as the manager has them now.
RelationshipList LocksOnto(PosableStateBase* view, PoseMask mask) {
    return RelationshipManager::Instance().FindRelationshipsOnto(view, mask, "PosableStateLock");
}

}  // namespace

void ViewCouplings::Take(PosableStateBase* view, PoseMask mask) {
    couplings.clear();
    suspended.clear();
    searchMask = mask;
    if (!view) return;
    for (PosableStateRelationship* r : LocksOnto(view, mask))
        if (auto* lock = dynamic_cast<PosableStateLock*>(r)) couplings.push_back(lock);
}

void ViewCouplings::Clear() {
    couplings.clear();
    suspended.clear();
    searchMask = 0;
}

void ViewCouplings::Suspend(PosableStateBase* view, CouplingFlags bits) {
    suspended.clear();
    if (couplings.empty() || !view) return;
    // Drop the couplings deleted since the list was taken: only pointers the
    // manager still answers are touched.
    const RelationshipList live = LocksOnto(view, searchMask);
    std::vector<PosableStateLock*> kept;
    for (PosableStateLock* lock : couplings)
        if (std::find(live.begin(), live.end(), static_cast<PosableStateRelationship*>(lock)) != live.end())
            kept.push_back(lock);
    couplings.swap(kept);
    for (PosableStateLock* lock : couplings) {
        lock->Suspend(bits);
        suspended.push_back(lock);
    }
}

void ViewCouplings::Restore() {
    for (PosableStateLock* lock : suspended) lock->Restore();
    suspended.clear();
}
