// Things bound to the naming tree.
#include "pose/Addressable.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

// Binds an existing node (the root and the fixed groups), or none.
Addressable::Addressable(DottedAddress* existing)
{
    SetNode(existing);
}

// Creates an own, parentless node.
Addressable::Addressable(const char* name, bool nameIsStatic)
{
    SetAddress(name, nameIsStatic);
}

// Lets go of the node; it survives while it has children.
Addressable::~Addressable()
{
    if (node)
        node->DetachObject(this);
}

int Addressable::Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp)
{
    return TellableInterface::Tell(argc, argv, interp);
}

int Addressable::ListCommands(Tcl_Interp* interp)
{
    return TellableInterface::ListCommands(interp);
}

// Leaves the current node and binds a new parentless node named name.
void Addressable::SetAddress(const char* name, bool nameIsStatic)
{
    if (name == nullptr)
        return;
    if (node)
        node->DetachObject(this);
    new DottedAddress(this, name, nameIsStatic);  // binds itself to us
}

// Binds to newNode, leaving the previous node (which may delete itself).
void Addressable::SetNode(DottedAddress* newNode)
{
    if (newNode == node)
        return;
    if (newNode)
        newNode->SetObject(this);
    else if (node)
        node->DetachObject(this);
}

// Unbinds when bound to that node.
void Addressable::ClearNode(DottedAddress* which)
{
    if (which && which == node)
        which->DetachObject(this);
}

// The dynamic class name, demangled, without namespace qualifiers.
std::string Addressable::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string result = (status == 0 && plain) ? plain : mangled;
    std::free(plain);
    size_t colon = result.rfind("::");
    if (colon != std::string::npos && result.find('<') == std::string::npos)
        result.erase(0, colon + 2);
    return result;
}
