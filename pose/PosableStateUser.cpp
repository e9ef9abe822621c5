// The owner side of a pose state: addressed through its state's node, and
// deleting the state it holds when it goes.
#include "pose/PosableStateUser.h"

#include "pose/PosableStateBase.h"

PosableStateUser::~PosableStateUser() {
    PosableStateBase* owned = state;
    state = nullptr;
    delete owned;
}

DottedAddress* PosableStateUser::GetAddress() { return state ? state->GetAddress() : nullptr; }
