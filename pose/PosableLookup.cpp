// Pose states by name.
#include "pose/PosableLookup.h"

#include "pose/AddressGroups.h"
#include "pose/Addressable.h"
#include "pose/PosableStateBase.h"

PosableStateBase* FindPosableState(const char* name, Addressable** found) {
    Addressable* thing = nullptr;
    if (name) thing = (name[0] == '.' ? AddressRoot() : PosableGroup())->FindAddressable(name);
    // Stored before the cast, so a caller can tell an unknown name (null in both) from a thing
    // that is no pose state.
    if (found) *found = thing;
    return dynamic_cast<PosableStateBase*>(thing);
}
