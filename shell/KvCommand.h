// KvCommand: the object behind the Tcl command "kv" of package Kv 1.0.  It
// dispatches the sub-commands and owns the lookups that other commands share.
#ifndef KV_SHELL_KVCOMMAND_H
#define KV_SHELL_KVCOMMAND_H

#include <tcl.h>

class Scene3D;
class MainWindow;
class Addressable;
class DottedAddress;
class PosableStateBase;

class KvCommand {
public:
    KvCommand();

    void SetScene(Scene3D* s) { scene = s; }
    Scene3D* GetScene() const { return scene; }
    MainWindow* GetWindow() const { return window; }

    // Provides package Kv 1.0 and creates "kv"; returns 0, or 1 when the
    // package cannot be provided (the command is then not created).
    int PackageInit(Tcl_Interp* interp);
    // The Tcl command procedure.
    static int Dispatch(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

    // Returns the coupling counter and advances it (the first call answers 0).
    static long NextCouplingNumber();

    // Resolves a dotted name: from the root when it begins with '.', else
    // below "Posable".  Returns 0 with the addressable (and its pose state,
    // when it is one), or 1 after appending "Invalid posable: " (required) or
    // "Invalid address: " and the name to KvInterp's result.
    static int LookupPosable(const char* name, Addressable** addressable, PosableStateBase** state,
                             bool required);
    // Sets the result to a Tcl list of the full names of node's children.
    static int ListChildren(DottedAddress* node);

    // The one instance, made by the program entry.
    static KvCommand* Instance;
    // The interpreter given to PackageInit.
    static Tcl_Interp* KvInterp;

private:
    Scene3D* scene = nullptr;
    MainWindow* window = nullptr;
};

// Signature of every sub-command procedure; objv[0] is "kv", objv[1] the word.
typedef int KvSubcommandProc(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

#endif
