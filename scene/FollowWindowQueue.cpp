// The queue of following sub-windows; see FollowWindowQueue.h.
#include "scene/FollowWindowQueue.h"

#include <algorithm>

#include "scene/Object.h"

void (*FollowWindowQueue::OpenFollowingSubWindow)(TclHost*, Object*) = nullptr;

void FollowWindowQueue::Queue(Object* object, TclHost* window) {
    requests.insert(requests.begin(), Request{window, object});
}

void FollowWindowQueue::OpenAll() {
    std::vector<Request> waiting;
    waiting.swap(requests);
    // A deleted object is followed by no new window.
    for (const Request& r : waiting)
        if (OpenFollowingSubWindow && r.object && !r.object->IsMarkedForDeletion())
            OpenFollowingSubWindow(r.window, r.object);
}

void FollowWindowQueue::Drop(const Object* object) {
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [object](const Request& r) { return r.object == object; }),
                   requests.end());
}

bool FollowWindowQueue::Has(const Object* object) const {
    return std::any_of(requests.begin(), requests.end(), [object](const Request& r) { return r.object == object; });
}
