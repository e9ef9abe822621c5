// RelationshipManager: the one registry that links pose states to the
// couplings and composite objects that depend on them.  Every state has a
// row; a pose change is passed at once to the relationships on the state's
// row, or, when it is raised where the scene cannot be touched (off the Tk
// thread), held until the next idle pass.
#ifndef KV_POSE_RELATIONSHIPMANAGER_H
#define KV_POSE_RELATIONSHIPMANAGER_H

#include <functional>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "core/UpwardHooks.h"
#include "pose/PosableStateRelationship.h"
#include "pose/PoseInfo.h"

class PosableStateBase;

using RelationshipList = std::list<PosableStateRelationship*>;

// Search criteria bits of FindRelationships.
enum : unsigned {
    FindBySource = 0x001,
    FindByTarget = 0x002,
    FindBetween = 0x004,
    FindByOwner = 0x008,
    FindMaskMeets = 0x010,
    FindMaskMisses = 0x020,
    FindMaskEquals = 0x030,
    FindMaskCovers = 0x070,
    FindMaskField = 0x070,
    FindForward = 0x080,
    FindClassIs = 0x100,
    FindClassIsNot = 0x200
};

class RelationshipManager {
public:
    // The program-wide instance (built on first use, never deleted).
    static RelationshipManager& Instance();

    RelationshipManager();
    virtual ~RelationshipManager() = default;

    // Appends a row for state; returns its id (ids are never reused).
    virtual int Register(PosableStateBase* state);
    // Drops state from its row and its relationships; relationships left
    // with too few participants are deleted.
    virtual void Unregister(PosableStateBase* state);
    // The row of oldState now holds newState, and so do its relationships.
    virtual void Replace(PosableStateBase* oldState, PosableStateBase* newState);
    // Registered states not yet unregistered.
    virtual int LiveCount() const { return liveCount; }
    // Passes a change to the state's relationships, or holds it.
    virtual void NoteChange(PosableStateBase* state, PoseMask mask);
    // Delivers every held change (once per idle pass, on the Tk thread).
    virtual void FlushChanges();
    // Puts r at the front of the state's row list.
    virtual void AddRelationship(PosableStateRelationship* r, PosableStateBase* state);
    // Removes every entry of r from the state's row list.
    virtual void RemoveRelationship(PosableStateRelationship* r, PosableStateBase* state);

    void AddToRegistry(PosableStateRelationship* r);
    void RemoveFromRegistry(PosableStateRelationship* r);
    int RegistryCount() const { return int(registry.size()); }

    // The relationships (of list, or of the whole registry) that pass every
    // test selected by criteria; newest passing candidate first.
    RelationshipList FindRelationships(unsigned criteria, PosableStateBase* a,
                                       PosableStateBase* b, void* owner, PoseMask mask,
                                       const char* className,
                                       const RelationshipList* list = nullptr) const;
    // Couplings of the exact class PosableStateLock between a and b, either way.
    RelationshipList FindLocksBetween(PosableStateBase* a, PosableStateBase* b,
                                      const RelationshipList* list = nullptr) const;
    // Relationships onto state whose forward effective mask meets mask.
    RelationshipList FindRelationshipsOnto(PosableStateBase* state, PoseMask mask,
                                           const char* className = nullptr,
                                           const RelationshipList* list = nullptr) const;

    // The relationships on a state's row (newest first); empty for no row.
    RelationshipList RowRelationships(const PosableStateBase* state) const;
    // The held mask of a state's row.
    PoseMask PendingMask(const PosableStateBase* state) const;

    // The scene-ready test: true where couplings may run now.  The program
    // installs none, and a change is ready on the thread that built the
    // manager (the Tk thread); tests install their own (core/UpwardHooks.h).
    void SetSceneReadyTest(SceneReadyTest test);
    bool SceneReady() const;

    RelationshipManager(const RelationshipManager&) = delete;
    RelationshipManager& operator=(const RelationshipManager&) = delete;

private:
    struct Row {
        PosableStateBase* state = nullptr;
        RelationshipList relationships;
        PoseMask pendingMask = 0;
    };
    Row* RowOf(const PosableStateBase* state);
    const Row* RowOf(const PosableStateBase* state) const;

    std::deque<Row> rows;  // ids are indices; never removed
    int liveCount = 0;
    bool anyPending = false;
    std::vector<PosableStateRelationship*> registry;
    SceneReadyTest sceneReady;
    // Guards rows and held masks: worker threads register states and hold
    // masks while the Tk thread flushes.  Never held while a relationship runs.
    mutable std::recursive_mutex lock;
    std::thread::id builderThread;
};

#endif
