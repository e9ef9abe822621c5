// Pose states by name.
#include "scene/PosableLookup.h"

#include "scene/AddressGroups.h"
#include "scene/Addressable.h"
#include "scene/PosableStateBase.h"

// Looks a name up from the address root when it starts with '.', otherwise from the posable group;
// found may receive a thing even though the result is null.
PosableStateBase* FindPosableState(const char* name, Addressable** found) {
    Addressable* thing = nullptr;
    if (name) thing = (name[0] == '.' ? AddressRoot() : PosableGroup())->FindAddressable(name);
    if (found) *found = thing;
    return dynamic_cast<PosableStateBase*>(thing);
}
