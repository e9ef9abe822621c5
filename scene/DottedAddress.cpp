// The naming tree's nodes: paths, children, binding and self-deletion.
#include "scene/DottedAddress.h"

#include <algorithm>
#include <cstring>
#include "scene/Addressable.h"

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

// Unbinds the object (left without a node), leaves the parent and destroys
// the children, each of which unbinds its own object in turn.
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
    while (!children.empty()) {
        DottedAddress* child = children.back();
        children.pop_back();
        if (child->parent == this) {
            child->parent = nullptr;
            delete child;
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

// Appends child and becomes its parent.  A node is kept in one place only:
// a child already here is not added twice, a child of another node moves
// here, and a node never becomes a child of itself or its own descendant
// (answers null then), so that destruction and full names stay finite.
DottedAddress* DottedAddress::AddChild(DottedAddress* child)
{
    if (child == nullptr)
        return nullptr;
    for (DottedAddress* up = this; up; up = up->parent)
        if (up == child)
            return nullptr;
    if (child->parent == this) {
        if (std::find(children.begin(), children.end(), child) == children.end())
            children.push_back(child);
        return child;
    }
    if (child->parent)
        child->parent->RemoveChild(child);
    // Grow in steps of five, as the tree always has.
    if (children.size() == children.capacity())
        children.reserve(children.size() + 5);
    children.push_back(child);
    child->parent = this;
    child->ClearFullNames();
    return child;
}

// Removes the first occurrence (the last child moves into its slot); the
// removed child has no parent afterwards.  This node may then delete itself.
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
    }
    DeleteIfUnused();
}

// Leaves the current parent and is appended to newParent; full names of the
// subtree are rebuilt on next use.  Refused (nothing changes) when newParent
// lies in this node's own subtree.
void DottedAddress::Reparent(DottedAddress* newParent)
{
    for (DottedAddress* up = newParent; up; up = up->parent)
        if (up == this)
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
