// kv animator: types, list, create and delete of the animators below
// "Animator".
#include <cstring>
#include <string>

#include "pose/AddressGroups.h"
#include "pose/Animator.h"
#include "pose/AnimatorType.h"
#include "core/Joystick.h"
#include "shell/KvCommand.h"
#include "shell/KvSubcommands.h"

namespace {

const char* const AnimatorUsage =
    "Incorrect use of animator subcommand.  Usage options:\n"
    "kv animator types\n"
    "kv animator create <parent> <newname> <type> [<target> <operand>*]\n"
    "kv animator delete <name>\n"
    "kv animator list [<name>]\n";

int Usage(Tcl_Interp* interp) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, AnimatorUsage, nullptr);
    return TCL_ERROR;
}

bool Is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// Makes an animator of the type in word 5 named word 4 below parent, sets
// its target and operands and lets it join the two mediators.
int Create(Tcl_Interp* interp, Addressable* parent, int objc, Tcl_Obj* const objv[]) {
    const char* typeName = Tcl_GetString(objv[5]);
    const AnimatorType* type = AnimatorTypeRegistry::Find(typeName);
    if (!type) {
        Tcl_AppendResult(interp, "Invalid animator type ", typeName, ".  Use \"kv animator types\"",
                         " to list valid types.\n", nullptr);
        return TCL_ERROR;
    }
    const char* name = Tcl_GetString(objv[4]);
    // A name with a dot could never be found again by its full name.
    if (!*name) {
        Tcl_AppendResult(interp, "Invalid name: a name cannot be empty.", nullptr);
        return TCL_ERROR;
    }
    if (std::strchr(name, '.')) {
        Tcl_AppendResult(interp, "Invalid name ", name, ".  Name cannot contain dots.", nullptr);
        return TCL_ERROR;
    }
    Animator* animator = type->factory();
    animator->SetAddress(name, false);
    if (parent->GetAddress() && animator->GetAddress()) parent->GetAddress()->AddChild(animator->GetAddress());
    for (int i = 6; i < objc; ++i) {
        PosableStateBase* state = nullptr;
        if (KvCommand::LookupPosable(Tcl_GetString(objv[i]), nullptr, &state, true)) {
            // It stays, named, and does not run; it still listens for pose
            // states being destroyed, so it never holds one that is gone.
            animator->SetRunning(false);
            WindowEventMediator().Add(animator, -1);
            return TCL_ERROR;
        }
        if (i == 6)
            animator->SetResultant(state);
        else
            animator->AddOperand(state);
    }
    WindowEventMediator().Add(animator, -1);
    JoystickMediator().Add(animator, -1);
    return TCL_OK;
}

}  // namespace

int KvAnimator(KvCommand&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return Usage(interp);
    const char* op = Tcl_GetString(objv[2]);
    const bool list = Is(op, "list"), types = Is(op, "types");
    const bool create = Is(op, "create"), remove = Is(op, "delete");
    if (objc == 3 ? !(list || types) : !(list || types || create || remove)) return Usage(interp);
    if (!KvCommand::KvInterp) KvCommand::KvInterp = interp;
    Tcl_ResetResult(interp);

    Addressable* found = nullptr;
    if (objc >= 4) {
        const char* name = Tcl_GetString(objv[3]);
        found = (name[0] == '.' ? AddressRoot() : AnimatorGroup())->FindAddressable(name);
        if (!found || ((types || remove) && !dynamic_cast<Animator*>(found))) {
            Tcl_AppendResult(interp, "Invalid animator: ", name, nullptr);
            return TCL_ERROR;
        }
    }
    if ((create && objc < 6) || (remove && objc != 4)) return Usage(interp);

    if (list) return KvCommand::ListChildren(found ? found->GetAddress() : AnimatorGroup());
    if (types) {
        const std::string names = AnimatorTypeRegistry::Names();
        Tcl_SetObjResult(interp, Tcl_NewStringObj(names.c_str(), -1));
        return TCL_OK;
    }
    if (create) return Create(interp, found, objc, objv);
    // Its destruction takes it out of every mediator.
    delete dynamic_cast<Animator*>(found);
    return TCL_OK;
}
