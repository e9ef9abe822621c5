// RemoteServant and RemoteServants: the Tk-thread hand-off of the TERN_LAB
// servants and the registry that ends them with their targets.
#include "remote/RemoteServant.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "remote/RandomIdPoa.h"
#include "remote/TkThreadQueue.h"

// The extra reference keeps the servant from being deleted if it is deactivated while the job
// waits. It sits in a shared_ptr because a std::function must be copyable; the last copy to go
// gives it back.
void RemoteServant::OnTkThread(std::function<void()> job) {
    PortableServer::ServantBase* self = AsServant();
    self->_add_ref();
    std::shared_ptr<PortableServer::ServantBase> hold(self, [](PortableServer::ServantBase* s) { s->_remove_ref(); });
    TkThreadQueue::Outcome outcome = TkThreadQueue::Shared().Run([hold, job] { job(); });
    // COMPLETED_NO tells the client that nothing was done, so it may repeat the call; after
    // COMPLETED_MAYBE a repeat could apply the change twice.
    if (outcome == TkThreadQueue::Outcome::Refused) throw CORBA::TRANSIENT(0, CORBA::COMPLETED_NO);
    if (outcome == TkThreadQueue::Outcome::Abandoned) throw CORBA::COMM_FAILURE(0, CORBA::COMPLETED_MAYBE);
}

void RemoteServant::PostOnTkThread(std::function<void()> job, size_t bytes) {
    // This early test only lets the client hear of a dead target; the test inside the job is the
    // one that protects the target, which may go in between.
    if (!alive) throw CORBA::OBJECT_NOT_EXIST(0, CORBA::COMPLETED_NO);
    PortableServer::ServantBase* self = AsServant();
    self->_add_ref();
    std::shared_ptr<PortableServer::ServantBase> hold(self, [](PortableServer::ServantBase* s) { s->_remove_ref(); });
    RemoteServant* servant = this;
    if (!TkThreadQueue::Shared().Post([hold, servant, job] {
            if (servant->alive) job();
        }, bytes))
        throw CORBA::TRANSIENT(0, CORBA::COMPLETED_NO);
}

// The answer holds for the rest of the job, since alive is written only on the Tk thread, where
// the job itself runs.
void RemoteServant::RequireTarget() const {
    if (!alive) throw CORBA::OBJECT_NOT_EXIST(0, CORBA::COMPLETED_NO);
}

RemoteServants& RemoteServants::Instance() {
    static RemoteServants* registry = new RemoteServants;  // lives as long as the POA may call
    return *registry;
}

void RemoteServants::CheckBatch(const char* who, unsigned long count) const {
    // Under the initial limit of 67108864 bytes, 5592405 soundings (67108860 bytes) pass and one
    // more (67108872) is refused.
    const unsigned long long bytes = 12ull * count;  // three floats a sounding
    if (bytes <= batchLimit) return;
    std::fprintf(stderr, "%s: a batch of %lu soundings (%llu bytes) is more than the %lu bytes a batch may hold "
                 "(half of corbaMaxMessageSize); the batch is refused\n", who, count, bytes, batchLimit);
    throw CORBA::IMP_LIMIT(0, CORBA::COMPLETED_NO);
}

std::string RemoteServants::CheckName(const char* who, const char* name) {
    if (!name) return "";
    const size_t length = std::strlen(name);
    if (length <= MaxNameBytes) return std::string(name, length);
    std::fprintf(stderr, "%s: a name of %zu bytes is longer than the %zu a name may hold; the call is refused\n",
                 who, length, MaxNameBytes);
    throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
}

// Both are compared because one target may have servants of several kinds.
RemoteServant* RemoteServants::Find(const void* target, RemoteServant::Kind kind) const {
    for (const Entry& e : entries)
        if (e.servant->Target() == target && e.servant->GetKind() == kind) return e.servant;
    return nullptr;
}

// Activates servant under the random-id POA below its default (root) POA
// and answers its reference.
CORBA::Object_ptr RemoteServants::Activate(RemoteServant* servant) {
    PortableServer::ServantBase* base = servant->AsServant();
    // The servant just made was never activated, so giving up the caller's reference ends it; the
    // answer comes from the entry already registered.
    if (RemoteServant* known = Find(servant->Target(), servant->GetKind())) {
        base->_remove_ref();
        for (const Entry& e : entries)
            if (e.servant == known) return e.poa->id_to_reference(e.id.in());
        return CORBA::Object::_nil();  // Find answers only registered servants
    }
    // Done once only: Clear leaves listening set, so the registry is not added to the mediator a
    // second time.
    if (!listening) {
        // Asked first, so no other interactor can keep the notice from us.
        WindowEventMediator().FrontMediator()->Add(this, -1);
        listening = true;
    }
    Entry entry;
    entry.servant = servant;
    try {
        PortableServer::POA_var root = base->_default_POA();
        entry.poa = RandomIdPoa::Of(root);
        entry.id = RandomIdPoa::Activate(entry.poa, base);
    } catch (...) {
        // A failed activation gives up the caller's reference too, and as the entry is not yet in
        // the list, the registry never names a servant that is not active.
        base->_remove_ref();
        throw;
    }
    base->_remove_ref();  // the POA holds it now
    entries.push_back(entry);
    return entries.back().poa->id_to_reference(entries.back().id.in());
}

int RemoteServants::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code != EventCode::PosableStateDestroyed() || !event || !event->datum1) return 0;
    // The pointer is used as an address to compare and is never followed here, as the state is
    // being destroyed.
    PosableStateBase* dying = reinterpret_cast<PosableStateBase*>(event->datum1);
    bounds.Forget(dying);
    // One state may key several servants, so the scan goes to the end. The index stays put after
    // an erase because the next entry moves into its place: with matches at 0 and 1, the second is
    // found at 0 again.
    for (size_t i = 0; i < entries.size();) {
        if (!dying || entries[i].servant->Key() != dying) {
            ++i;
            continue;
        }
        // Copied out first, since erasing destroys the list's own POA reference and id, which the
        // deactivation still needs.
        Entry entry = entries[i];
        entries.erase(entries.begin() + static_cast<long>(i));
        // Dropped before the deactivation, so jobs already queued find the target gone. The
        // servant must not be touched after deactivate_object, which may release the last
        // reference to it.
        entry.servant->Drop();
        try {
            entry.poa->deactivate_object(entry.id.in());  // the POA then releases the servant
        } catch (const CORBA::Exception&) {
            // The ORB is gone already; nothing is reachable any more.
        }
    }
    return 0;
}
