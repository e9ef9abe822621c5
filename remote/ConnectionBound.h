// ConnectionBound: how many remote connections the ORB serves with a
// thread of its own.  omniORB gives every accepted connection a thread by
// default, also one that never sends a request, so a few thousand idle
// connections (a port scan, clients hung after connecting) cost thousands
// of threads.  Past the bound the ORB watches further connections from one
// thread and hands each request that comes to a pool of threads, and the
// status line says once in a while that clients have reached it.
#ifndef KV_REMOTE_CONNECTIONBOUND_H
#define KV_REMOTE_CONNECTIONBOUND_H

#include <string>
#include <utility>
#include <vector>

class TkThreadQueue;

namespace ConnectionBound {

// Connections served with a thread each, and the pool that serves the rest.
// omniORB reads a request's header on a pool thread with no time limit of
// its own, so every connection that stops inside a header holds one pool
// thread until the idle scan closes it; with fewer threads than such
// connections, a real request waits in the pool's queue until the scan
// closes its connection too, unread (the client hears COMM_FAILURE).  The
// pool is therefore sized for many held headers: an idle connection costs
// no pool thread, and a held one costs it for IdleSeconds at most.
constexpr unsigned Dedicated = 64;
constexpr unsigned Pool = 1024;
// How long a connection may pass without a whole request, in seconds,
// before the viewer closes it: also one that stopped inside a request's
// header, which would otherwise hold a pool thread for as long as it likes
// (sixteen of them, anyone's with the port, stop every call).  A client's
// ORB opens a closed idle connection again by itself.
constexpr unsigned IdleSeconds = 3;
// How long the rest of a request may take once its header is in, in
// milliseconds: a batch of the largest size from another host has time to
// arrive, one that stops half-way does not hold its thread for good.
constexpr unsigned RequestBodyMilliseconds = 60000;

// The omniORB options (name, value) that set the bound, for ORB_init.
std::vector<std::pair<std::string, std::string>> OrbOptions();

// The status line's words when connections reach the bound.
std::string ReachedText();

// Counts the ORB's threads from now on and, when a connection is accepted
// while Dedicated of them run, shows ReachedText in the status line through
// queue (at most once in ten seconds).  Call after ORB_init, which
// refuses interceptors added before it; the few threads it started itself
// are not counted.
void Watch(TkThreadQueue& queue);

}  // namespace ConnectionBound

#endif
