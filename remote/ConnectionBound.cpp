// ConnectionBound: omniORB's thread-per-connection limits, and the
// interceptors that notice when clients reach them.
#include "remote/ConnectionBound.h"

#include <omniORB4/CORBA.h>
#include <omniORB4/omniInterceptors.h>

#include <atomic>
#include <chrono>

#include "core/StatusLine.h"
#include "remote/TkThreadQueue.h"

namespace {

// The interceptors are plain functions: what they share lives here, for
// the one ORB of the process.
std::atomic<unsigned> running{0};
std::atomic<long long> lastSaid{0};
std::atomic<TkThreadQueue*> watcher{nullptr};

// Wraps every thread the ORB starts, to count those that run.
void CountThread(omni::omniInterceptors::createThread_T::info_T& info) {
    ++running;
    try {
        info.run();
    } catch (...) {
        --running;
        throw;
    }
    --running;
}

long long SecondsNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// Every accepted connection: never refused, but past the bound it is said.
CORBA::Boolean NoteConnection(omni::omniInterceptors::serverAcceptConnection_T::info_T&) {
    if (running.load() < ConnectionBound::Dedicated) return true;
    const long long now = SecondsNow();
    long long last = lastSaid.load();
    if (last != 0 && now - last < 10) return true;
    if (!lastSaid.compare_exchange_strong(last, now)) return true;
    if (TkThreadQueue* queue = watcher.load()) queue->Post([] { StatusLine::Show(ConnectionBound::ReachedText()); });
    return true;
}

}  // namespace

namespace ConnectionBound {

std::vector<std::pair<std::string, std::string>> OrbOptions() {
    // Past the upper limit omniORB stops giving new connections a thread and
    // watches them all from one thread, handing a request to the pool; below
    // the lower limit it goes back.
    return {{"threadPerConnectionUpperLimit", std::to_string(Dedicated)},
            {"threadPerConnectionLowerLimit", std::to_string(Dedicated * 3 / 4)},
            {"maxServerThreadPoolSize", std::to_string(Pool)},
            // Connections without a request for IdleSeconds are closed, and
            // the ORB looks every second; a request's arguments that do not
            // come in time close theirs too.
            {"inConScanPeriod", std::to_string(IdleSeconds)},
            {"scanGranularity", "1"},
            {"serverCallTimeOutPeriod", std::to_string(RequestBodyMilliseconds)}};
}

std::string ReachedText() {
    return "Remote clients hold more than " + std::to_string(Dedicated) +
           " connections at once: the viewer serves the rest in turn, " + std::to_string(Pool) +
           " at a time";
}

void Watch(TkThreadQueue& queue) {
    TkThreadQueue* expected = nullptr;
    if (!watcher.compare_exchange_strong(expected, &queue)) {
        watcher.store(&queue);
        return;
    }
    omni::omniInterceptors* interceptors = omniORB::getInterceptors();
    interceptors->createThread.add(&CountThread);
    interceptors->serverAcceptConnection.add(&NoteConnection);
}

}  // namespace ConnectionBound
