// Pickable registration; see Pickable.h.
#include "shell/Pickable.h"

#include "shell/PickInteractor.h"

// Ties a pickable's registration with the one shared PickInteractor to its lifetime: added with
// its mask on construction, removed on destruction.
Pickable::Pickable(PickMask mask) { PickInteractor::Instance().Add(this, mask); }

Pickable::~Pickable() { PickInteractor::Instance().Remove(this); }
