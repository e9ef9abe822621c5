// Pickable registration; see Pickable.h.
#include "core/Pickable.h"

#include "core/PickInteractor.h"

// Add only stores the pointer; derived parts aren't built yet.
Pickable::Pickable(PickMask mask) { PickInteractor::Instance().Add(this, mask); }

// Otherwise a later pick would call a destroyed object.
Pickable::~Pickable() { PickInteractor::Instance().Remove(this); }
