// FollowWindowQueue: the sub-windows that objects (a ship, a vehicle, a
// swath stream) ask for, whose views follow them.  An object asks while it
// is being made, when no window can open yet; the requests wait here and
// open at the next idle pass, through the hook the shell fills.
#ifndef KV_SCENE_FOLLOWWINDOWQUEUE_H
#define KV_SCENE_FOLLOWWINDOWQUEUE_H

#include <vector>

class Object;
class TclHost;

class FollowWindowQueue {
public:
    // Asks for a sub-window of window (null: the main window) whose view
    // follows object; the newest request comes first.
    void Queue(Object* object, TclHost* window);
    // Empties the queue, opening a window (OpenFollowingSubWindow) for every
    // request whose object is not marked for deletion.
    void OpenAll();
    // Forgets the requests of an object that is being deleted.
    void Drop(const Object* object);
    // True when object has asked for a window that is not open yet.
    bool Has(const Object* object) const;

    // Opens a sub-window of window (null: the main window) whose view
    // follows object; filled by the shell (nothing opens while null).
    static void (*OpenFollowingSubWindow)(TclHost* window, Object* object);

private:
    struct Request {
        TclHost* window;
        Object* object;
    };
    std::vector<Request> requests;  // newest first
};

#endif
