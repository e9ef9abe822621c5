// FollowWindowQueue: the sub-windows that objects (a ship, a vehicle, a
// swath stream) ask for, whose views follow them.  An object asks while it
// is being made, when no window can open yet; the requests wait here and
// open at the next idle pass, through the hook the shell fills.  A window
// opened for an object closes when the object goes: it would follow
// nothing.
#ifndef KV_SCENE_FOLLOWWINDOWQUEUE_H
#define KV_SCENE_FOLLOWWINDOWQUEUE_H

#include <string>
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
    // Forgets the requests of an object that is being deleted, and closes
    // the windows opened for it (CloseFollowingSubWindow).
    void Drop(const Object* object);
    // True when object has asked for a window that is not open yet.
    bool Has(const Object* object) const;

    // Opens a sub-window of window (null: the main window) whose view
    // follows object and answers its identifier ("" when none opened);
    // filled by the shell (nothing opens while null).
    static std::string (*OpenFollowingSubWindow)(TclHost* window, Object* object);
    // Closes the sub-window of that identifier, later (the object's
    // deletion may be under way inside a window's own call), and does
    // nothing when the user has closed it already; filled by the shell.
    static void (*CloseFollowingSubWindow)(const std::string& ident);

private:
    struct Request {
        TclHost* window;
        Object* object;
    };
    struct Follower {
        const Object* object;
        std::string ident;
    };
    std::vector<Request> requests;  // newest first
    std::vector<Follower> opened;   // windows open for objects still there
};

#endif
