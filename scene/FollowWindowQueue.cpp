// The queue of following sub-windows; see FollowWindowQueue.h.
#include "scene/FollowWindowQueue.h"

#include <algorithm>

#include "scene/Object.h"

// Requests wait until OpenAll turns them into windows through the first hook; each identifier it
// returns is remembered with its object, so that Drop can later close those windows through the
// second hook.
std::string (*FollowWindowQueue::OpenFollowingSubWindow)(TclHost*, Object*) = nullptr;
void (*FollowWindowQueue::CloseFollowingSubWindow)(const std::string&) = nullptr;

void FollowWindowQueue::Queue(Object* object, TclHost* window) {
    requests.insert(requests.begin(), Request{window, object});
}

void FollowWindowQueue::OpenAll() {
    std::vector<Request> waiting;
    // Emptying the queue first lets a hook queue further requests without disturbing this loop;
    // they wait for the next call.
    waiting.swap(requests);
    // A deleted object is followed by no new window.
    for (const Request& r : waiting) {
        // A request skipped here is gone, since the queue was already emptied.
        if (!OpenFollowingSubWindow || !r.object || r.object->IsMarkedForDeletion()) continue;
        const std::string ident = OpenFollowingSubWindow(r.window, r.object);
        if (!ident.empty()) opened.push_back(Follower{r.object, ident});
    }
}

void FollowWindowQueue::Drop(const Object* object) {
    // Compares the pointer only; the object is not read.
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [object](const Request& r) { return r.object == object; }),
                   requests.end());
    std::vector<Follower> kept;
    for (const Follower& f : opened) {
        if (f.object != object)
            kept.push_back(f);
        else if (CloseFollowingSubWindow)
            CloseFollowingSubWindow(f.ident);
    }
    opened.swap(kept);
}

bool FollowWindowQueue::Has(const Object* object) const {
    return std::any_of(requests.begin(), requests.end(), [object](const Request& r) { return r.object == object; });
}
