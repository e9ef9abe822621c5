// RemoteServant: what the servants of the TERN_LAB interfaces share.
//
// A servant is its own small object that forwards each remote operation to
// the scene thing it serves (its target), on the Tk thread, through the
// TkThreadQueue.  The POA owns the servant (reference counted); the scene
// owns the target.  When the target's pose state is destroyed (the
// PosableStateDestroyed notice, which every scene object's death raises) the
// registry drops the target and deactivates the servant, so a client that
// still holds the reference gets OBJECT_NOT_EXIST instead of reaching freed
// memory.
//
// RemoteServants is the registry: one servant per target and interface, so
// asking twice for the same thing's reference answers the same reference.
#ifndef KV_REMOTE_REMOTESERVANT_H
#define KV_REMOTE_REMOTESERVANT_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "TERN_LAB.hh"
#include "core/Interactor.h"
#include "remote/RemoteBounds.h"

class PosableStateBase;

class RemoteServant {
public:
    enum class Kind { Scene, PosableState, Gutm, XYZStream, SwathStream };

    // target: what is served (one servant per target and kind); key: the
    // pose state whose destruction ends the target, or null.
    RemoteServant(Kind kind, const void* target, PosableStateBase* key) : kind(kind), target(target), key(key) {}
    virtual ~RemoteServant() = default;

    Kind GetKind() const { return kind; }
    const void* Target() const { return target; }
    // The pose state whose destruction ends the target (null for the scene,
    // which lives as long as the program).
    PosableStateBase* Key() const { return key; }
    // Tk thread: forgets the target; later calls fail.
    virtual void Drop() { alive = false; }
    bool Alive() const { return alive; }
    // The servant as the POA knows it.
    virtual PortableServer::ServantBase* AsServant() = 0;

    RemoteServant(const RemoteServant&) = delete;
    RemoteServant& operator=(const RemoteServant&) = delete;

protected:
    // Runs job on the Tk thread and waits for it, keeping this servant alive
    // meanwhile.  A closed queue answers TRANSIENT (not run) or COMM_FAILURE
    // (ran perhaps); an exception from the job reaches the caller.
    void OnTkThread(std::function<void()> job);
    // Queues job, holding bytes of data, for the Tk thread without waiting
    // (TkThreadQueue::Post), keeping this servant alive until it has run.  A target already gone
    // answers OBJECT_NOT_EXIST, a closed queue TRANSIENT; a job whose target
    // goes before it runs does nothing.
    void PostOnTkThread(std::function<void()> job, size_t bytes);
    // Inside a job: throws OBJECT_NOT_EXIST once the target has gone.
    void RequireTarget() const;

private:
    Kind kind;
    const void* target;
    PosableStateBase* key;
    // Written on the Tk thread only; read on the worker too, before a job is
    // posted.
    std::atomic<bool> alive{true};
};

class RemoteServants : public Interactor {
public:
    static RemoteServants& Instance();

    // Tk thread.  The reference of servant for target key, activating it
    // with a random id under the random-id POA (RandomIdPoa); a servant already serving key with the same kind is
    // reused and the new one released.  The registry takes the caller's
    // reference to servant.
    CORBA::Object_ptr Activate(RemoteServant* servant);
    // The registered servant of target and kind, or null.
    RemoteServant* Find(const void* target, RemoteServant::Kind kind) const;
    // Forgets every servant; the ORB's destruction has released them.
    void Clear() {
        entries.clear();
        bounds = RemoteBounds();
    }
    // What clients have made and may make (Tk thread).
    RemoteBounds& Bounds() { return bounds; }
    // The largest batch, in bytes of its soundings, a stream takes in one
    // call (half of corbaMaxMessageSize).
    void SetBatchLimit(unsigned long bytes) { batchLimit = bytes; }
    // Throws IMP_LIMIT, after a message naming who and the sizes, for a
    // batch of count soundings over the limit.
    void CheckBatch(const char* who, unsigned long count) const;
    int Count() const { return static_cast<int>(entries.size()); }
    // The longest class or handler name a client may send, in bytes: every
    // name the viewer knows is far shorter, and each is copied and printed.
    static constexpr size_t MaxNameBytes = 256;
    // Throws BAD_PARAM, after a message naming who, for a name longer than
    // MaxNameBytes; answers the name otherwise ("" for none).  Any thread.
    static std::string CheckName(const char* who, const char* name);

    // PosableStateDestroyed: drops and deactivates the servants of the state
    // and frees the slots of its object.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;

private:
    RemoteServants() = default;
    struct Entry {
        RemoteServant* servant;
        PortableServer::POA_var poa;  // the random-id POA it is active in
        PortableServer::ObjectId_var id;
    };
    std::vector<Entry> entries;
    RemoteBounds bounds;
    bool listening = false;
    unsigned long batchLimit = 64ul << 20;  // half the default message size
};

#endif
