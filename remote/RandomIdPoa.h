// RandomIdPoa: the POA under which the command link, the published scene and
// every servant made for a client are activated, each with an object id of
// 128 bits from the system's random source.
//
// omniORB's root POA keys a transient object by the ORB's start time, the
// process id and a counter, all of which another local user can learn; with
// those spliced into a reference of their own they would reach the link.
// Under this POA an object's key holds its random id, so a reference can
// only be had from the owner-only IOR file or from an answer of the viewer,
// and a key with any other id finds no object (OBJECT_NOT_EXIST).
#ifndef KV_REMOTE_RANDOMIDPOA_H
#define KV_REMOTE_RANDOMIDPOA_H

#include <omniORB4/CORBA.h>

namespace RandomIdPoa {

// Bytes of every object id: 128 bits.
constexpr unsigned IdBytes = 16;

// The POA below root (found, or made the first time, with user-assigned
// ids, retained servants, the active object map only and no implicit
// activation; it shares root's manager).  Throws CORBA exceptions.
PortableServer::POA_ptr Of(PortableServer::POA_ptr root);

// A fresh id read from the system's random source (getrandom).  Throws
// CORBA::INTERNAL when the source fails: there is no weaker fallback.
PortableServer::ObjectId* NewId();

// Activates servant under poa with a fresh id and answers the id.
PortableServer::ObjectId* Activate(PortableServer::POA_ptr poa, PortableServer::ServantBase* servant);

}  // namespace RandomIdPoa

#endif
