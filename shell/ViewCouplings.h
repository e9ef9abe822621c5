// ViewCouplings: the couplings onto a view that a navigation interactor
// suspends around each step of its move, so that the view moves freely and
// the couplings then re-attach with fresh relative baselines.
//
// The list is taken when the move starts and used on every later idle tick;
// a coupling may be deleted in between (one of its states died), so each
// step keeps only the couplings that are still onto the view.
#ifndef KV_SHELL_VIEWCOUPLINGS_H
#define KV_SHELL_VIEWCOUPLINGS_H

#include <vector>

#include "pose/PoseInfo.h"

class PosableStateBase;
class PosableStateLock;

class ViewCouplings {
public:
    // Takes every coupling of class PosableStateLock onto view (whatever its
    // flags); mask is the search mask.
    void Take(PosableStateBase* view, PoseMask mask);
    // Forgets the list.
    void Clear();
    // Suspends bits of every listed coupling still onto view.
    void Suspend(PosableStateBase* view, CouplingFlags bits);
    // Restores the couplings suspended by the last Suspend.
    void Restore();

    int Count() const { return static_cast<int>(couplings.size()); }

private:
    std::vector<PosableStateLock*> couplings;
    std::vector<PosableStateLock*> suspended;
    PoseMask searchMask = 0;
};

#endif
