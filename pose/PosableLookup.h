// The one rule by which commands name pose states: a name that begins with
// '.' is a path from the root of the naming tree, any other a path below
// "Posable".
#ifndef KV_POSE_POSABLELOOKUP_H
#define KV_POSE_POSABLELOOKUP_H

class Addressable;
class PosableStateBase;

// The pose state that name names, or null (also for a name that names
// something else, which *found then holds).  found may be null.
PosableStateBase* FindPosableState(const char* name, Addressable** found = nullptr);

#endif
