// PosableStateRelationship: the interface of everything the relationship
// manager links to pose states (couplings and composite objects).
#ifndef KV_POSE_POSABLESTATERELATIONSHIP_H
#define KV_POSE_POSABLESTATERELATIONSHIP_H

#include "pose/PoseInfo.h"

class PosableStateBase;

class PosableStateRelationship {
public:
    // owner: the thing that made the relationship (may be null).
    explicit PosableStateRelationship(void* owner = nullptr) : owner(owner) {}
    virtual ~PosableStateRelationship() = default;

    // Takes part in the relationship.
    virtual void AddState(PosableStateBase* state) = 0;
    // Leaves it; null removes every participant.
    virtual void RemoveState(PosableStateBase* state) = 0;
    // Swaps a participant (the manager has already moved the row).
    virtual void ReplaceState(PosableStateBase* oldState, PosableStateBase* newState) = 0;
    // Participants present.
    virtual int CountStates() = 0;
    // A participant's pose changed.
    virtual void OnStateChanged(PosableStateBase* state, PoseMask mask) = 0;
    // The relationship's mask as searches see it.
    virtual PoseMask EffectiveMask(PoseMask mask) = 0;
    virtual void* GetOwner() { return owner; }
    // A leading participant (-1: the main one).
    virtual PosableStateBase* GetSource(int index) = 0;
    // A following participant.
    virtual PosableStateBase* GetTarget(int index) = 0;
    // Exact class name ("PosableStateLock", "WindowLock", ...), used by the
    // searches that select by class.
    virtual const char* RelationshipClass() const = 0;

    int MinimumParticipants() const { return minimumParticipants; }
    void SetMinimumParticipants(int n) { minimumParticipants = n; }

    PosableStateRelationship(const PosableStateRelationship&) = delete;
    PosableStateRelationship& operator=(const PosableStateRelationship&) = delete;

protected:
    void* owner;
    int minimumParticipants = 2;
};

#endif
