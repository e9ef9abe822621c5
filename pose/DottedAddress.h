// DottedAddress: one node of the program-wide naming tree.  A node has a name,
// a parent, children in the order they were added, and at most one bound
// thing (an Addressable, which points back at the node).  A node deletes
// itself when it has neither a bound thing nor children left, so nodes are
// always made with new.
#ifndef KV_POSE_DOTTEDADDRESS_H
#define KV_POSE_DOTTEDADDRESS_H

#include <string>
#include <vector>

class Addressable;

class DottedAddress {
public:
    // The node keeps its own copy of name either way; nameIsStatic is kept
    // for callers that distinguish borrowed names.  name may be null.
    DottedAddress(Addressable* object, const char* name, bool nameIsStatic);
    // Unbinds the object, leaves the parent, destroys every child.
    virtual ~DottedAddress();

    DottedAddress(const DottedAddress&) = delete;
    DottedAddress& operator=(const DottedAddress&) = delete;

    // Own name, or null for a node made without one.
    const char* GetName() const { return hasName ? name.c_str() : nullptr; }

    // Dot-joined path from the root ("" for the root, ".Posable" for a
    // child of it); null when the node has no name.  Cached; owned by the node.
    const char* FullName();

    // Walks down from this node along the '.'-separated path (a leading '.'
    // is skipped at an unnamed node); null when any component has no match.
    DottedAddress* Find(const char* path);
    // Find, then the found node's bound thing (null when none).
    Addressable* FindAddressable(const char* path);

    DottedAddress* GetChild(int i) const;
    int GetChildCount() const { return static_cast<int>(children.size()); }
    Addressable* GetObject() const { return object; }
    DottedAddress* GetParent() const { return parent; }

    // Appends child and becomes its parent when it has none.  A child that
    // has a parent already is listed here as well (an alias: its full name
    // still follows its parent).  Answers child; a child already listed here
    // is not listed twice; null (nothing changes) when child is this node or
    // one of its ancestors, which would make the tree endless.
    DottedAddress* AddChild(DottedAddress* child);
    // Removes child from our list; the last child moves into its slot.  A
    // child whose parent we were has no parent afterwards.  May delete this
    // node (no object and no children left).
    void RemoveChild(DottedAddress* child);
    // True when node is this node or lies above it (through any parent).
    bool HasAncestor(const DottedAddress* node) const;
    // Leaves the current parent and is appended to newParent (may be null).
    void Reparent(DottedAddress* newParent);
    // Drops the cached full names of this node and its whole subtree.
    void ClearFullNames();
    // Renames the node; full names of the subtree follow.
    void SetName(const char* name, bool nameIsStatic);

    // Binds object (which leaves its previous node), unbinding the previous one.
    void SetObject(Addressable* object);
    // SetObject that never lets this node delete itself in between.
    void SetObjectKeepingNode(Addressable* object);
    // When object is the bound one: unbinds both sides; the node then deletes
    // itself when it has no children.
    void DetachObject(Addressable* object);

    // Marks the node as one of the fixed groups: it never deletes itself,
    // even when its holder is destroyed (`kv address delete` on a group).
    void SetPermanent() { permanent = true; }

private:
    friend class Addressable;
    // Deletes this node when nothing holds it any more.
    void DeleteIfUnused();
    void DropAliasParent(DottedAddress* up);

    std::string name;
    bool hasName;
    bool nameIsStatic;
    std::string fullName;
    bool fullNameValid = false;
    DottedAddress* parent = nullptr;
    std::vector<DottedAddress*> aliasParents;  // others that list us as a child
    std::vector<DottedAddress*> children;
    Addressable* object = nullptr;
    int pinCount = 0;      // > 0 while an operation must not see us vanish
    bool dying = false;    // inside the destructor
    bool permanent = false;
};

#endif
