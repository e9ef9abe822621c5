// TellableInterface: anything that accepts text commands from scripts and
// remote clients.  A class tests the words it knows and passes every other
// word, with the same arguments, to its base class's Tell; the default here
// answers "list" and reports anything else as unrecognized.
#ifndef KV_POSE_TELLABLEINTERFACE_H
#define KV_POSE_TELLABLEINTERFACE_H

#include <tcl.h>

class DottedAddress;

class TellableInterface {
public:
    virtual ~TellableInterface() = default;

    // Runs the command in argv[0 .. argc-1] (argv[0] is the command word).
    // Answers TCL_OK or TCL_ERROR; answers and messages are appended to the
    // interpreter's result.
    virtual int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);

    // Appends the words Tell understands to the result; answers TCL_OK.
    virtual int ListCommands(Tcl_Interp* interp);

    // The thing's node in the naming tree, or null.
    virtual DottedAddress* GetAddress() { return nullptr; }

    // Convenience for callers holding plain strings: wraps the words in Tcl
    // objects and calls Tell.
    int TellStrings(int argc, const char* const argv[], Tcl_Interp* interp);

    // The full dotted name of GetAddress(), or "" without a node.
    const char* AddressName();

protected:
    TellableInterface() = default;
};

#endif
