// kv address: the script's access to the naming tree itself.
#include "shell/KvAddress.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "geodata/ConversionMethod.h"
#include "pose/AddressGroups.h"
#include "pose/Addressable.h"
#include "pose/ProjectionSpec.h"
#include "pose/Animator.h"
#include "pose/PoseState.h"
#include "shell/KvCommand.h"
#include "shell/KvSubcommands.h"

namespace {

const char* const AddressUsage =
    "Incorrect use of address subcommand.  Usage options:\n"
    "kv address create <parent> <newname>\n"
    "kv address delete <name>\n"
    "kv address list [<name>]\n"
    "kv address numchildren <name>\n"
    "kv address type <name>\n"
    "kv address addchild <parent-name> <child-name>\n"
    "kv address removechild <parent-name> <child-name>\n"
    "kv address reparent <child-name> <parent-name>\n";

// The plain addressables "kv address create" made: "kv address delete" may
// destroy them.
std::set<Addressable*>& Deletable() {
    static std::set<Addressable*>* things = new std::set<Addressable*>();
    return *things;
}

int Usage(Tcl_Interp* interp) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, AddressUsage, nullptr);
    return TCL_ERROR;
}

int Fail(Tcl_Interp* interp, const char* a, const char* b = "", const char* c = "") {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, a, b, c, nullptr);
    return TCL_ERROR;
}

bool Is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// True for the nodes the program finds by their place in the tree: the root,
// the fixed groups, the standard projections and the conversion methods.
// Moving one away would lose it for every later look-up by name.
bool IsReadOnly(DottedAddress* node) {
    DottedAddress* const fixed[] = {AddressRoot(),      PosableGroup(),  ObjectGroup(),    WindowGroup(),
                                    ProjectionGroup(),  ConversionGroup(), AnimatorGroup(), CouplingGroup(),
                                    UtmGroup(),         MercatorGroup(), PolarGroup()};
    for (DottedAddress* group : fixed)
        if (node == group) return true;
    Addressable* thing = node->GetObject();
    if (ProjectionSpec* spec = dynamic_cast<ProjectionSpec*>(thing)) return spec->IsReadOnly();
    return dynamic_cast<ConversionMethod*>(thing) != nullptr;
}

// Resolves a name from the root; "toplevel" is the root when allowed.
DottedAddress* Resolve(const char* name, bool toplevelIsRoot) {
    if (toplevelIsRoot && Is(name, "toplevel")) return AddressRoot();
    return AddressRoot()->Find(name);
}

int Create(Tcl_Interp* interp, DottedAddress* parent, const char* name) {
    if (std::strchr(name, '.')) return Fail(interp, "Invalid name ", name, ".  Name cannot contain dots.");
    // An empty name could never be found again, nor deleted.
    if (!*name) return Fail(interp, "Invalid name: a name cannot be empty.");
    Addressable* thing = new Addressable(name, false);
    Deletable().insert(thing);
    parent->AddChild(thing->GetAddress());
    Tcl_ResetResult(interp);
    return TCL_OK;
}

// "kv address delete" destroys only things that nobody else owns: the plain
// addressables it made itself, projections made by "kv projection create"
// that are not in use, pose states without an owner (made by "kv posable
// create") and animators.
bool MayDelete(Addressable* thing) {
    if (!thing) return false;
    if (Deletable().count(thing)) return true;
    // Animators belong to no one but the commands that made them; leaving
    // every mediator is part of their destruction.
    if (dynamic_cast<Animator*>(thing)) return true;
    // A pose state that nothing owns was made by "kv posable create" (a
    // window's view keeps its own state apart from any owner).
    PosableStateBase* state = dynamic_cast<PosableStateBase*>(thing);
    if (state) return !state->GetOwner() && !dynamic_cast<WindowPoseState*>(state);
    ProjectionSpec* spec = dynamic_cast<ProjectionSpec*>(thing);
    return spec && !spec->IsReadOnly() && !spec->InUse();
}

int Delete(Tcl_Interp* interp, DottedAddress* node, const char* name) {
    if (node->GetChildCount() > 0) return Fail(interp, "Cannot delete ", name, ".  Delete its children first.");
    Addressable* thing = node->GetObject();
    Tcl_ResetResult(interp);
    if (!thing) return TCL_OK;  // an unbound node is left as it is
    if (!MayDelete(thing)) {
        ProjectionSpec* spec = dynamic_cast<ProjectionSpec*>(thing);
        if (spec && !spec->IsReadOnly() && spec->InUse())
            return Fail(interp, "Cannot delete ", name, ".  It is in use.");
        return Fail(interp, "Cannot delete ", name, ".  It is owned by the program.");
    }
    Deletable().erase(thing);
    delete thing;  // the node, childless, goes with it
    return TCL_OK;
}

}  // namespace

int KvListChildNames(Tcl_Interp* interp, DottedAddress* node) {
    std::string names;
    for (int i = 0; node; ++i) {
        DottedAddress* child = node->GetChild(i);
        if (!child) break;
        const char* full = child->FullName();
        if (i) names += ' ';
        names += full ? full : "";
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(names.c_str(), static_cast<int>(names.size())));
    return TCL_OK;
}

int KvAddress(KvCommand& kv, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    (void)kv;
    if (objc < 3) return Usage(interp);
    const char* op = Tcl_GetString(objv[2]);
    if (objc == 3) {
        if (Is(op, "list")) return KvListChildNames(interp, AddressRoot());
        return Usage(interp);
    }
    bool create = Is(op, "create") && objc >= 5;
    bool list = Is(op, "list"), type = Is(op, "type"), remove = Is(op, "delete");
    bool addchild = Is(op, "addchild"), reparent = Is(op, "reparent");
    bool removechild = Is(op, "removechild"), numchildren = Is(op, "numchildren");
    if (!create && !list && !type && !remove && !addchild && !reparent && !removechild && !numchildren)
        return Usage(interp);

    const char* name1 = Tcl_GetString(objv[3]);
    DottedAddress* node1 = Resolve(name1, true);
    if (!node1) return Fail(interp, "Invalid address: ", name1);

    const char* name2 = objc >= 5 ? Tcl_GetString(objv[4]) : nullptr;
    DottedAddress* node2 = nullptr;
    if (objc >= 5 && !create) {
        node2 = Resolve(name2, reparent);
        if (!node2) return Fail(interp, "Invalid address: ", name2);
    }

    if (list) return KvListChildNames(interp, node1);
    if (create) return Create(interp, node1, name2);
    if (type) {
        Addressable* thing = node1->GetObject();
        if (!thing) return Fail(interp, "Nothing is bound to ", name1, ".");
        std::string cls = thing->ClassName();
        Tcl_SetObjResult(interp, Tcl_NewStringObj(cls.c_str(), -1));
        return TCL_OK;
    }
    if (remove) return Delete(interp, node1, name1);
    if (numchildren) {
        char text[32];
        std::snprintf(text, sizeof text, "%d", node1->GetChildCount());
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
        return TCL_OK;
    }

    // addchild, removechild, reparent need both names.
    if (!node2) return Usage(interp);
    // Loops are looked for through every listing, aliases included: a node
    // below itself would be walked and destroyed without end.
    if (addchild) {
        // A child that has a parent already is listed here as an alias; its
        // full name still follows its own parent.
        if (node1->HasAncestor(node2))
            return Fail(interp, "Cannot add ", name2, ": it would become its own descendant.");
        node1->AddChild(node2);
    } else if (removechild) {
        if (node2->GetParent() == node1 && IsReadOnly(node2))
            return Fail(interp, "Cannot remove ", name2, ".  It is read-only.");
        node1->RemoveChild(node2);
    } else {
        if (IsReadOnly(node1)) return Fail(interp, "Cannot reparent ", name1, ".  It is read-only.");
        if (node2->HasAncestor(node1))
            return Fail(interp, "Cannot reparent ", name1, ": it would become its own descendant.");
        node1->Reparent(node2);
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}
