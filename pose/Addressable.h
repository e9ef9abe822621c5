// Addressable: a thing that can be bound to a node of the naming tree and
// reached by its dotted full name.  Pose states, couplings, projections,
// conversion methods, animators and the fixed groups derive from it.
#ifndef KV_POSE_ADDRESSABLE_H
#define KV_POSE_ADDRESSABLE_H

#include <string>
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/TellableInterface.h"

class Addressable : public TellableInterface {
public:
    // Binds an existing node, or none.
    explicit Addressable(DottedAddress* node = nullptr);
    // Creates an own node named name (see SetAddress); the node has no parent.
    Addressable(const char* name, bool nameIsStatic);
    // Unbinds from the node, which deletes itself when it has no children.
    ~Addressable() override;

    Addressable(const Addressable&) = delete;
    Addressable& operator=(const Addressable&) = delete;

    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    DottedAddress* GetAddress() override { return node; }

    // With a null name nothing happens.  Otherwise leaves the current node
    // and binds a new, parentless node named name; the caller files it with
    // AddChild on a group.
    virtual void SetAddress(const char* name, bool nameIsStatic);
    // Binds to node, first leaving the previous node.
    void SetNode(DottedAddress* node);
    // When bound to node: unbinds both sides (the node may delete itself).
    void ClearNode(DottedAddress* node);

    // The run-time class name of this thing ("Addressable", "PathAnimator"...),
    // without namespaces; answered by `kv address type`.
    std::string ClassName() const;

private:
    friend class DottedAddress;
    DottedAddress* node = nullptr;
};

#endif
