// The fixed groups of the naming tree, built and linked together on first use
// so that no static initialiser can see them unlinked.
#include "pose/AddressGroups.h"

#include "pose/Addressable.h"

namespace {

// Holders and nodes live for the whole run; they are never destroyed, so
// nothing dangles at exit whatever order other statics go in.
struct GroupSet {
    DottedAddress* root;
    DottedAddress* posable;
    DottedAddress* projection;
    DottedAddress* conversion;
    DottedAddress* animator;
    DottedAddress* coupling;
    DottedAddress* object;
    DottedAddress* window;

    static DottedAddress* MakeGroup(const char* name)
    {
        DottedAddress* node = new DottedAddress(nullptr, name, true);
        node->SetPermanent();
        new Addressable(node);
        return node;
    }

    GroupSet()
        : root(MakeGroup("")), posable(MakeGroup("Posable")), projection(MakeGroup("PROJECTION")),
          conversion(MakeGroup("Conversion")), animator(MakeGroup("Animator")),
          coupling(MakeGroup("Coupling")), object(MakeGroup("Object")), window(MakeGroup("Window"))
    {
        root->AddChild(posable);
        root->AddChild(projection);
        root->AddChild(conversion);
        root->AddChild(animator);
        root->AddChild(coupling);
        posable->AddChild(object);
        posable->AddChild(window);
    }
};

GroupSet& Groups()
{
    static GroupSet* groups = new GroupSet();
    return *groups;
}

}  // namespace

DottedAddress* AddressRoot() { return Groups().root; }
DottedAddress* PosableGroup() { return Groups().posable; }
DottedAddress* ProjectionGroup() { return Groups().projection; }
DottedAddress* ConversionGroup() { return Groups().conversion; }
DottedAddress* AnimatorGroup() { return Groups().animator; }
DottedAddress* CouplingGroup() { return Groups().coupling; }
DottedAddress* ObjectGroup() { return Groups().object; }
DottedAddress* WindowGroup() { return Groups().window; }

void LinkAddressGroups() { Groups(); }
