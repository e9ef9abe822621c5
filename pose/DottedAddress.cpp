// The naming tree's nodes: paths, children, binding and self-deletion.
#include "pose/DottedAddress.h"

#include <algorithm>
#include <cstring>
#include "pose/Addressable.h"

// Binds object (taking it from any node it had); no parent, no children.
DottedAddress::DottedAddress(Addressable* object, const char* name, bool nameIsStatic)
    : name(name ? name : ""), hasName(name != nullptr), nameIsStatic(nameIsStatic)
{
    if (object) {
        if (object->node)
            object->node->DetachObject(object);
        this->object = object;
        object->node = this;
    }
}

// Unbinds the object (left without a node), leaves the parent (and every
// node that lists it as an alias) and destroys the children, each of which
// unbinds its own object in turn.  Children listed here only as aliases are
// unlinked, not destroyed: they live under their own parent.
DottedAddress::~DottedAddress()
{
    dying = true;
    if (object) {
        object->node = nullptr;
        object = nullptr;
    }
    if (parent) {
        DottedAddress* p = parent;
        parent = nullptr;
        p->RemoveChild(this);
    }
    while (!aliasParents.empty()) {
        DottedAddress* p = aliasParents.back();
        aliasParents.pop_back();
        p->RemoveChild(this);
    }
    while (!children.empty()) {
        DottedAddress* child = children.back();
        children.pop_back();
        if (child->parent == this) {
            child->parent = nullptr;
            delete child;
        } else {
            child->DropAliasParent(this);
        }
    }
}

// Deletes this node once nothing holds it: no object, no child, no pin.
void DottedAddress::DeleteIfUnused()
{
    if (!dying && !permanent && pinCount == 0 && object == nullptr && children.empty())
        delete this;
}

// Parent's full name, '.', own name; built once and cached.
const char* DottedAddress::FullName()
{
    if (!hasName)
        return nullptr;
    if (!parent)
        return name.c_str();
    if (!fullNameValid) {
        const char* up = parent->FullName();
        fullName = std::string(up ? up : "") + "." + name;
        fullNameValid = true;
    }
    return fullName.c_str();
}

// Walks the '.'-separated path down from this node; the first child of a
// matching name wins.  An empty component matches nothing.
DottedAddress* DottedAddress::Find(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* p = path;
    if ((!hasName || name.empty()) && *p == '.')
        ++p;
    DottedAddress* current = this;
    for (;;) {
        const char* dot = std::strchr(p, '.');
        size_t length = dot ? static_cast<size_t>(dot - p) : std::strlen(p);
        if (length == 0)
            return nullptr;
        DottedAddress* match = nullptr;
        for (DottedAddress* child : current->children) {
            if (child->hasName && child->name.size() == length &&
                child->name.compare(0, length, p, length) == 0) {
                match = child;
                break;
            }
        }
        if (!match)
            return nullptr;
        current = match;
        if (!dot)
            return current;
        p = dot + 1;
    }
}

// Find, then the bound thing.
Addressable* DottedAddress::FindAddressable(const char* path)
{
    DottedAddress* found = Find(path);
    return found ? found->object : nullptr;
}

// The child at index i, null outside the children.
DottedAddress* DottedAddress::GetChild(int i) const
{
    if (i < 0 || i >= GetChildCount())
        return nullptr;
    return children[static_cast<size_t>(i)];
}

void DottedAddress::DropAliasParent(DottedAddress* up)
{
    auto it = std::find(aliasParents.begin(), aliasParents.end(), up);
    if (it != aliasParents.end())
        aliasParents.erase(it);
}

bool DottedAddress::HasAncestor(const DottedAddress* node) const
{
    if (node == this)
        return true;
    if (parent && parent->HasAncestor(node))
        return true;
    for (const DottedAddress* up : aliasParents)
        if (up->HasAncestor(node))
            return true;
    return false;
}

// Appends child; becomes its parent when it has none, else lists it as an
// alias.  Refuses what would make a cycle and never lists a child twice, so
// that destruction and full names stay finite and nothing is freed twice.
DottedAddress* DottedAddress::AddChild(DottedAddress* child)
{
    if (child == nullptr || HasAncestor(child))
        return nullptr;
    if (std::find(children.begin(), children.end(), child) != children.end()) {
        // Already listed as an alias of an orphan: we become its parent.
        if (child->parent == nullptr) {
            child->DropAliasParent(this);
            child->parent = this;
            child->ClearFullNames();
        }
        return child;
    }
    // Grow in steps of five, as the tree always has.
    if (children.size() == children.capacity())
        children.reserve(children.size() + 5);
    children.push_back(child);
    if (child->parent == nullptr) {
        child->parent = this;
        child->ClearFullNames();
    } else {
        child->aliasParents.push_back(this);
    }
    return child;
}

// Removes child from our list (the last child moves into its slot) and
// unlinks it from us.  This node may then delete itself.
void DottedAddress::RemoveChild(DottedAddress* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    *it = children.back();
    children.pop_back();
    if (child->parent == this) {
        child->parent = nullptr;
        child->ClearFullNames();
    } else {
        child->DropAliasParent(this);
    }
    DeleteIfUnused();
}

// Leaves the current parent and is appended to newParent; full names of the
// subtree are rebuilt on next use.  Refused (nothing changes) when newParent
// lies in this node's own subtree.
void DottedAddress::Reparent(DottedAddress* newParent)
{
    if (newParent && newParent->HasAncestor(this))
        return;
    ++pinCount;  // leaving the old parent must not take us with it
    if (parent)
        parent->RemoveChild(this);
    if (newParent)
        newParent->AddChild(this);
    ClearFullNames();
    --pinCount;
    DeleteIfUnused();
}

// Forgets the cached full names of the whole subtree.
void DottedAddress::ClearFullNames()
{
    fullNameValid = false;
    fullName.clear();
    fullName.shrink_to_fit();
    for (DottedAddress* child : children)
        child->ClearFullNames();
}

// Replaces the name; later full names below show the new one.
void DottedAddress::SetName(const char* newName, bool isStatic)
{
    hasName = newName != nullptr;
    name = newName ? newName : "";
    nameIsStatic = isStatic;
    ClearFullNames();
}

// Binds newObject, unbinding the previous thing and taking newObject from
// any node it had.  SetObject(null) unbinds like DetachObject.
void DottedAddress::SetObject(Addressable* newObject)
{
    SetObjectKeepingNode(newObject);
    if (object == nullptr)
        DeleteIfUnused();
}

// SetObject during which this node cannot delete itself.
void DottedAddress::SetObjectKeepingNode(Addressable* newObject)
{
    if (newObject == object)
        return;
    ++pinCount;
    if (object) {
        object->node = nullptr;
        object = nullptr;
    }
    if (newObject) {
        if (newObject->node)
            newObject->node->DetachObject(newObject);
        object = newObject;
        newObject->node = this;
    }
    --pinCount;
}

// Unbinds obj when it is ours; the node may then delete itself.
void DottedAddress::DetachObject(Addressable* obj)
{
    if (obj == nullptr || obj != object)
        return;
    object->node = nullptr;
    object = nullptr;
    DeleteIfUnused();
}
