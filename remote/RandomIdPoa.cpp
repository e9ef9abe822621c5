// RandomIdPoa: user-assigned random object ids for every remote object.
#include "remote/RandomIdPoa.h"

#include <cerrno>
#include <sys/random.h>

namespace {
const char* const PoaName = "KvRandomIds";
}

PortableServer::POA_ptr RandomIdPoa::Of(PortableServer::POA_ptr root) {
    try {
        // With false the POA is not to be activated on demand, so a missing one raises
        // AdapterNonExistent and control falls through to the creation below.
        return root->find_POA(PoaName, false);
    } catch (const PortableServer::POA::AdapterNonExistent&) {
    }
    CORBA::PolicyList policies;
    policies.length(5);
    // USER_ID is what lets Activate supply its own ids; a POA with system ids would choose them
    // itself.
    policies[0] = root->create_id_assignment_policy(PortableServer::USER_ID);
    policies[1] = root->create_servant_retention_policy(PortableServer::RETAIN);
    policies[2] = root->create_request_processing_policy(PortableServer::USE_ACTIVE_OBJECT_MAP_ONLY);
    policies[3] = root->create_implicit_activation_policy(PortableServer::NO_IMPLICIT_ACTIVATION);
    policies[4] = root->create_id_uniqueness_policy(PortableServer::UNIQUE_ID);
    PortableServer::POAManager_var manager = root->the_POAManager();
    // Sharing root's manager means this POA takes requests whenever root does, with no activation
    // of its own.
    PortableServer::POA_ptr poa = root->create_POA(PoaName, manager, policies);
    // create_POA keeps its own copies of the policies, so these are destroyed here.
    for (CORBA::ULong i = 0; i < policies.length(); ++i) policies[i]->destroy();
    return poa;
}

PortableServer::ObjectId* RandomIdPoa::NewId() {
    PortableServer::ObjectId_var id = new PortableServer::ObjectId;
    id->length(IdBytes);
    unsigned char bytes[IdBytes];
    size_t got = 0;
    // getrandom may give fewer bytes than asked or be interrupted. If it gives 10 of the 16, the
    // next round asks for 6 at bytes + 10.
    while (got < IdBytes) {
        ssize_t n = getrandom(bytes + got, IdBytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw CORBA::INTERNAL(0, CORBA::COMPLETED_NO);
        got += static_cast<size_t>(n);
    }
    for (unsigned i = 0; i < IdBytes; ++i) id[i] = bytes[i];
    return id._retn();
}

PortableServer::ObjectId* RandomIdPoa::Activate(PortableServer::POA_ptr poa, PortableServer::ServantBase* servant) {
    for (;;) {
        // Declared inside the loop so that a rejected id is freed before the next draw. Exceptions
        // other than ObjectAlreadyActive pass to the caller.
        PortableServer::ObjectId_var id = NewId();
        try {
            poa->activate_object_with_id(id.in(), servant);
            return id._retn();
        } catch (const PortableServer::POA::ObjectAlreadyActive&) {
            // 128 random bits never repeat in practice; draw again if they do.
        }
    }
}
