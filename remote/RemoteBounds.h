// RemoteBounds: how much remote clients may make, and what they have made.
//
// Every object a client makes through the scene's Create operations takes
// one object slot; a stream (sounding or swath) takes a stream slot too, and
// an object that opens a following sub-window (a vehicle, a swath stream) a
// window slot.  A slot is freed when its object dies (the user deletes it).
// A request that would pass a bound is refused before anything is shown, so
// a client in a loop cannot fill the screen with windows or the memory with
// objects; the user sees why in the status line and may raise the bound
// with the Tcl variable named in the table (read at every request, so a
// change from the console or the configuration holds at once).
#ifndef KV_REMOTE_REMOTEBOUNDS_H
#define KV_REMOTE_REMOTEBOUNDS_H

#include <string>
#include <vector>
#include <tcl.h>

class RemoteBounds {
public:
    enum Kind { Objects, Windows, Streams, KindCount };

    // One bound: its Tcl variable, its default and what it counts, as the
    // user reads it.
    struct Bound {
        Kind kind;
        const char* variable;
        unsigned defaultLimit;
        const char* what;
    };
    static const Bound Table[KindCount];
    // The largest bound a variable may set.
    static constexpr unsigned MaxLimit = 100000;

    // Tk thread.  The bound of kind: the value of its variable in interp
    // when that is a whole number from 0 to MaxLimit, else its default (with
    // a message on the error stream when the variable is set but bad).
    static unsigned Limit(Kind kind, Tcl_Interp* interp);

    // True when one more object, a stream when stream is set and with a
    // following window when window is set, stays within every bound; else
    // false with the first bound it would pass in *full and that bound in
    // *limit.
    bool Admits(bool stream, bool window, Tcl_Interp* interp, Kind* full, unsigned* limit) const;
    // Takes the slots of a new object; key ends them (its pose state).
    void Note(const void* key, bool stream, bool window);
    // Frees the slots of the object that key ended; nothing for another key.
    void Forget(const void* key);
    // Slots taken of kind.
    unsigned Count(Kind kind) const;

    // The status-line text for a className refused at the bound.
    static std::string RefusalText(Kind full, unsigned limit, const std::string& className);

private:
    struct Made {
        const void* key;
        bool stream;
        bool window;
    };
    std::vector<Made> made;
};

#endif
