// The naming tree: paths, full names, children, binding and ownership, and
// the default text-command protocol.
#include <gtest/gtest.h>

#include <string>
#include <tcl.h>

#include "pose/Addressable.h"

namespace {

// Adds nothing but a type of its own, so that TakingOverANode can tell from ClassName() that the
// node answers with the substitute and not with the plain Addressable bound before.
class NamedThing : public Addressable {
public:
    using Addressable::Addressable;
};

// A small tree of its own: root "" with children built by Add.
class NamingTree : public ::testing::Test {
protected:
    void SetUp() override { root = new DottedAddress(&rootHolder, "", true); }
    void TearDown() override
    {
        // Runs while rootHolder and the things in owned are still alive, since the fixture's
        // members are destroyed only after TearDown. A test that deletes root itself must null the
        // pointer, or the node would be deleted twice.
        if (root)
            delete root;  // destroys the whole subtree, unbinding every thing
    }
    // A parentless node with a bound thing, filed under parent.
    Addressable* Add(DottedAddress* parent, const char* name)
    {
        // The thing comes with a node of its own, made from the name. AddChild hands that node to
        // the tree, while the thing itself belongs to owned, so either can go before the other.
        Addressable* thing = new Addressable(name, false);
        parent->AddChild(thing->GetAddress());
        // Things are kept in the order of the Add calls: owned[0] is the first one added, and
        // tests reset it to destroy that thing early.
        owned.emplace_back(thing);
        return thing;
    }
    Addressable rootHolder;
    DottedAddress* root = nullptr;
    std::vector<std::unique_ptr<Addressable>> owned;
};

TEST(NamingGroups, FixedGroupsAreLinkedInOrder)
{
    LinkAddressGroups();
    LinkAddressGroups();  // a second call changes nothing
    DottedAddress* root = AddressRoot();
    // At least five and not exactly five, because this root is shared by the whole test program
    // and other tests file nodes under it, as DefaultWords does with Grp.
    ASSERT_GE(root->GetChildCount(), 5);
    const char* expected[] = {"Posable", "PROJECTION", "Conversion", "Animator", "Coupling"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(root->GetChild(i)->GetName(), expected[i]);
    // Equal names would not prove that these are the same nodes, so the pointers are compared with
    // what the group functions return.
    EXPECT_EQ(root->GetChild(0), PosableGroup());
    EXPECT_EQ(root->GetChild(1), ProjectionGroup());
    EXPECT_EQ(root->GetChild(2), ConversionGroup());
    EXPECT_EQ(root->GetChild(3), AnimatorGroup());
    EXPECT_EQ(root->GetChild(4), CouplingGroup());
    EXPECT_EQ(PosableGroup()->GetChild(0), ObjectGroup());
    EXPECT_EQ(PosableGroup()->GetChild(1), WindowGroup());
    // The root's own name is empty, which is why full names below it start with a dot: "" then
    // ".Posable" then ".Object" gives ".Posable.Object".
    EXPECT_STREQ(root->FullName(), "");
    EXPECT_STREQ(ObjectGroup()->FullName(), ".Posable.Object");
    EXPECT_STREQ(WindowGroup()->FullName(), ".Posable.Window");
    EXPECT_STREQ(CouplingGroup()->FullName(), ".Coupling");
    EXPECT_NE(root->GetObject(), nullptr);
    EXPECT_EQ(root->GetObject()->ClassName(), "Addressable");
}

TEST(NamingGroups, PathsFromTheRootAndFromAGroup)
{
    struct Case {
        DottedAddress* from;
        const char* path;
        DottedAddress* expected;
    } cases[] = {
        {AddressRoot(), ".Posable.Object", ObjectGroup()},
        {AddressRoot(), "Posable.Object", ObjectGroup()},
        {AddressRoot(), ".PROJECTION", ProjectionGroup()},
        {AddressRoot(), ".projection", nullptr},  // case-sensitive
        {PosableGroup(), "Object", ObjectGroup()},
        {PosableGroup(), ".Object", nullptr},  // '.' skipped only at the root
        {AddressRoot(), ".Posable..Object", nullptr},
        {AddressRoot(), ".Posable.", nullptr},
        {AddressRoot(), "", nullptr},
        {AddressRoot(), nullptr, nullptr},
        {AddressRoot(), "Window", nullptr},  // not a child of the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(c.from->Find(c.path), c.expected);
    }
    // FindAddressable follows a path as Find does but returns the thing bound to the node, not the
    // node.
    EXPECT_EQ(AddressRoot()->FindAddressable(".Posable.Window"), WindowGroup()->GetObject());
}

TEST_F(NamingTree, FullNamesFollowRenameAndReparent)
{
    Addressable* a = Add(root, "A");
    Addressable* b = Add(a->GetAddress(), "B");
    Addressable* c = Add(root, "C");
    EXPECT_STREQ(b->GetAddress()->FullName(), ".A.B");
    // Only A is renamed, yet the full name of B below it must change from .A.B to .Alpha.B, and
    // the old path must stop working.
    a->GetAddress()->SetName("Alpha", false);
    EXPECT_STREQ(a->GetAddress()->FullName(), ".Alpha");
    EXPECT_STREQ(b->GetAddress()->FullName(), ".Alpha.B");
    EXPECT_EQ(root->Find("Alpha.B"), b->GetAddress());
    EXPECT_EQ(root->Find("A.B"), nullptr);

    // Reparent takes the node off the root's list and puts it on C's with its subtree, so the root
    // goes from two children to one.
    a->GetAddress()->Reparent(c->GetAddress());
    EXPECT_STREQ(b->GetAddress()->FullName(), ".C.Alpha.B");
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(c->GetAddress()->GetChild(0), a->GetAddress());

    // A parentless node is its own top: its full name is its name.
    a->GetAddress()->Reparent(nullptr);
    EXPECT_STREQ(b->GetAddress()->FullName(), "Alpha.B");
    // The node has no parent at this point, so AddChild makes the root its parent. A node that
    // still had one would only be listed as an alias.
    root->AddChild(a->GetAddress());
    EXPECT_STREQ(b->GetAddress()->FullName(), ".Alpha.B");
}

TEST_F(NamingTree, SameNamesAndRemovalOrder)
{
    // Siblings may share a name. Find returns the first match in list order, so the second twin is
    // hidden until the first is removed.
    Addressable* first = Add(root, "twin");
    Addressable* second = Add(root, "twin");
    Addressable* last = Add(root, "other");
    EXPECT_EQ(root->Find("twin"), first->GetAddress());
    // The list is twin, twin, other before this call. The last entry fills the freed place 0,
    // giving other, twin, so an index or an order noted before a removal does not hold after it.
    root->RemoveChild(first->GetAddress());
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0), last->GetAddress());  // the last child moved in
    EXPECT_EQ(root->GetChild(1), second->GetAddress());
    EXPECT_EQ(root->Find("twin"), second->GetAddress());
    EXPECT_EQ(first->GetAddress()->GetParent(), nullptr);
    root->RemoveChild(first->GetAddress());  // not there: nothing changes
    EXPECT_EQ(root->GetChildCount(), 2);

    // An index outside the list gives null on either side. With two children left, the second call
    // asks for index 2, one past the end.
    EXPECT_EQ(root->GetChild(-1), nullptr);
    EXPECT_EQ(root->GetChild(root->GetChildCount()), nullptr);
}

TEST_F(NamingTree, SetAddressLeavesTheOldNode)
{
    Addressable* group = Add(root, "G");
    Addressable* plain = Add(group->GetAddress(), "leaf");
    EXPECT_EQ(group->GetAddress()->GetChildCount(), 1);
    // SetAddress makes a new node without a parent, so the thing drops out of the tree and its
    // full name is the bare name until it is added somewhere again.
    plain->SetAddress("renamed", false);  // old node had no children: gone
    EXPECT_EQ(group->GetAddress()->GetChildCount(), 0);
    EXPECT_EQ(plain->GetAddress()->GetParent(), nullptr);
    EXPECT_STREQ(plain->GetAddress()->FullName(), "renamed");
    group->GetAddress()->AddChild(plain->GetAddress());

    // A node with children stays, unbound.
    DottedAddress* oldGroupNode = group->GetAddress();
    // From here on group->GetAddress() is the new node G2. The old node G is reached through the
    // tree or the pointer saved above, and it still holds renamed.
    group->SetAddress("G2", false);
    EXPECT_EQ(root->Find("G"), oldGroupNode);
    EXPECT_EQ(root->FindAddressable("G"), nullptr);
    EXPECT_NE(root->Find("G.renamed"), nullptr);
    root->AddChild(group->GetAddress());

    plain->SetAddress(nullptr, false);  // null name: nothing happens
    EXPECT_STREQ(plain->GetAddress()->GetName(), "renamed");
}

TEST_F(NamingTree, NodeLivesWhileItHasChildrenOrObject)
{
    Addressable* parent = Add(root, "P");
    // Saved apart from the thing, because parent points to a destroyed object once owned[0] is
    // reset.
    DottedAddress* parentNode = parent->GetAddress();
    Addressable* child = Add(parentNode, "c");
    // Destroying the thing only unbinds it; the node stays for its child.
    owned[0].reset();
    EXPECT_EQ(root->Find("P"), parentNode);
    EXPECT_EQ(parentNode->GetObject(), nullptr);
    // When the last child leaves an unbound node, the node goes too.
    EXPECT_EQ(root->GetChildCount(), 1);
    // The child's old node has neither object nor children left and goes. That empties P, which
    // lost its object above, so P goes as well and the root's count falls from 1 to 0.
    child->SetAddress("elsewhere", false);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(root->Find("P"), nullptr);
}

TEST_F(NamingTree, DestroyingANodeUnbindsTheSubtree)
{
    Addressable* a = Add(root, "A");
    Addressable* b = Add(a->GetAddress(), "B");
    Addressable* c = Add(b->GetAddress(), "C");
    // A, B and C form a chain, so deleting the top node destroys the two below it. The things live
    // on in owned with a null address, which whoever holds a thing has to expect.
    delete a->GetAddress();
    EXPECT_EQ(a->GetAddress(), nullptr);
    EXPECT_EQ(b->GetAddress(), nullptr);
    EXPECT_EQ(c->GetAddress(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0);
    delete root;
    // Keeps TearDown from deleting the root a second time.
    root = nullptr;
    EXPECT_EQ(rootHolder.GetAddress(), nullptr);
}

TEST_F(NamingTree, TakingOverANode)
{
    Addressable* old = Add(root, "state");
    DottedAddress* node = old->GetAddress();
    NamedThing substitute;
    // Changes which thing is bound while the node keeps its name and place. The old thing is left
    // without an address, so destroying it below does not touch the node.
    node->SetObjectKeepingNode(&substitute);
    EXPECT_EQ(old->GetAddress(), nullptr);
    EXPECT_EQ(substitute.GetAddress(), node);
    owned[0].reset();  // the old thing goes; the node stays with the new one
    EXPECT_EQ(root->FindAddressable("state"), &substitute);
    EXPECT_EQ(substitute.ClassName(), "NamedThing");

    // SetNode moves a thing between nodes; the node it left goes away.
    Addressable* other = Add(root, "other");
    // Two things happen here: the node "other" loses its object, has no children and disappears,
    // and the substitute bound to the target node is pushed off it and left without an address.
    other->SetNode(node);
    EXPECT_EQ(root->Find("other"), nullptr);
    EXPECT_EQ(substitute.GetAddress(), nullptr);
    EXPECT_EQ(node->GetObject(), other);
    // ClearNode and DetachObject both name the partner they mean to part from, so a late call
    // about a binding that is already over cannot undo the current one.
    other->ClearNode(root);  // not its node: nothing happens
    EXPECT_EQ(other->GetAddress(), node);
    node->DetachObject(&substitute);  // not bound: nothing happens
    EXPECT_EQ(node->GetObject(), other);
}

TEST_F(NamingTree, NoCyclesAndNoDoubleEntries)
{
    Addressable* a = Add(root, "A");
    Addressable* b = Add(a->GetAddress(), "B");
    // The three refusals are a node under itself, a parent under its child, and the root under a
    // node two levels down. Each returns null and leaves the tree as it was.
    EXPECT_EQ(a->GetAddress()->AddChild(a->GetAddress()), nullptr);
    EXPECT_EQ(b->GetAddress()->AddChild(a->GetAddress()), nullptr);
    EXPECT_EQ(b->GetAddress()->AddChild(root), nullptr);
    a->GetAddress()->Reparent(b->GetAddress());  // into its own subtree: refused
    EXPECT_EQ(a->GetAddress()->GetParent(), root);
    // B is already a child of A. Unlike a refusal, the call returns the node, but the list keeps
    // its single entry.
    EXPECT_EQ(a->GetAddress()->AddChild(b->GetAddress()), b->GetAddress());
    EXPECT_EQ(a->GetAddress()->GetChildCount(), 1);
}

TEST_F(NamingTree, AChildWithAParentIsListedAsAnAlias)
{
    Addressable* a = Add(root, "A");
    Addressable* b = Add(a->GetAddress(), "B");
    Addressable* c = Add(root, "C");
    DottedAddress* bNode = b->GetAddress();
    // B has a parent already, so C only lists it as well: parent and full name stay with A, while
    // Find reaches the same node by two paths.
    EXPECT_EQ(c->GetAddress()->AddChild(bNode), bNode);
    EXPECT_EQ(bNode->GetParent(), a->GetAddress());  // the parent stays
    EXPECT_STREQ(bNode->FullName(), ".A.B");
    EXPECT_EQ(root->Find("C.B"), bNode);
    EXPECT_EQ(root->Find("A.B"), bNode);
    // A cycle through the alias is refused too.
    EXPECT_EQ(bNode->AddChild(c->GetAddress()), nullptr);

    // Destroying the node takes it off both lists.
    delete bNode;
    EXPECT_EQ(b->GetAddress(), nullptr);
    EXPECT_EQ(a->GetAddress()->GetChildCount(), 0);
    EXPECT_EQ(c->GetAddress()->GetChildCount(), 0);

    // Destroying an alias parent unlinks the alias but keeps it alive.
    Addressable* d = Add(a->GetAddress(), "D");
    // A is the parent of D and C lists it as an alias, so deleting C's node must not take D along
    // as it would a child of its own.
    c->GetAddress()->AddChild(d->GetAddress());
    delete c->GetAddress();
    ASSERT_NE(d->GetAddress(), nullptr);
    EXPECT_EQ(root->Find("A.D"), d->GetAddress());

    // Removed from its parent, the node keeps its alias listing; listed
    // again where it is an alias, that node becomes its parent.
    Addressable* e = Add(root, "E");
    e->GetAddress()->AddChild(d->GetAddress());
    a->GetAddress()->RemoveChild(d->GetAddress());
    EXPECT_EQ(d->GetAddress()->GetParent(), nullptr);
    // D is still on E's list from the alias, so no second entry is made. E only turns from alias
    // holder into parent, and the count stays 1.
    e->GetAddress()->AddChild(d->GetAddress());
    EXPECT_EQ(d->GetAddress()->GetParent(), e->GetAddress());
    EXPECT_STREQ(d->GetAddress()->FullName(), ".E.D");
    EXPECT_EQ(e->GetAddress()->GetChildCount(), 1);
}

TEST_F(NamingTree, PermanentNodeSurvivesItsHolder)
{
    DottedAddress* node = new DottedAddress(nullptr, "Fixed", true);
    // Without this mark a node that has no children goes when it loses its object. A permanent one
    // stays in the tree, unbound, and can still be found.
    node->SetPermanent();
    Addressable* holder = new Addressable(node);
    root->AddChild(node);
    delete holder;
    EXPECT_EQ(root->Find("Fixed"), node);
    EXPECT_EQ(node->GetObject(), nullptr);
}

class NamingTell : public ::testing::Test {
protected:
    void SetUp() override { interp = Tcl_CreateInterp(); }
    void TearDown() override { Tcl_DeleteInterp(interp); }
    int Tell(TellableInterface& thing, std::vector<const char*> words)
    {
        // Clears the previous answer first, since a command that writes nothing would otherwise
        // seem to have given it. An empty word list arrives as argc 0, so the receiver must check
        // the count before reading a word.
        Tcl_ResetResult(interp);
        return thing.TellStrings(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string Result() { return Tcl_GetStringResult(interp); }
    Tcl_Interp* interp = nullptr;
};

TEST_F(NamingTell, DefaultWords)
{
    DottedAddress* group = new DottedAddress(nullptr, "Grp", false);
    Addressable holder(group);
    Addressable thing("thing", false);
    group->AddChild(thing.GetAddress());
    // Filed under the shared root so that messages show the full path .Grp.thing. The group has to
    // be taken off again below, because the root outlives this test.
    AddressRoot()->AddChild(group);

    struct Case {
        std::vector<const char*> words;
        int code;
        const char* result;
    } cases[] = {
        {{}, TCL_ERROR, "Empty command sent to .Grp.thing"},
        {{"list"}, TCL_OK, "list"},
        {{"list", "extra"}, TCL_OK, "list"},
        {{"hide"}, TCL_ERROR, "Unrecognized command sent to .Grp.thing: hide\nUse 'list' to list valid commands."},
        {{"LIST"}, TCL_ERROR, "Unrecognized command sent to .Grp.thing: LIST\nUse 'list' to list valid commands."},
    };
    // Results are compared whole, line break included. Words after list are ignored, and LIST is
    // refused because words are case-sensitive.
    for (const Case& c : cases) {
        EXPECT_EQ(Tell(thing, c.words), c.code);
        EXPECT_EQ(Result(), c.result);
    }
    AddressRoot()->RemoveChild(group);
    EXPECT_EQ(AddressRoot()->Find("Grp"), nullptr);

    // A thing without a node has an empty full name, so the colon follows "sent to " directly.
    Addressable unnamed;
    EXPECT_EQ(Tell(unnamed, {"x"}), TCL_ERROR);
    EXPECT_EQ(Result(), "Unrecognized command sent to : x\nUse 'list' to list valid commands.");
    EXPECT_EQ(Tell(unnamed, {}), TCL_ERROR);
    EXPECT_EQ(Result(), "Empty command sent to ");
    // Deletes the group's node and the thing's node below it, which unbinds both locals before
    // their own destructors run.
    delete thing.GetAddress()->GetParent();
}

// A class with words of its own passes the rest to its base.
class Lamp : public Addressable {
public:
    Lamp() : Addressable("lamp", false) {}
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override
    {
        // The count is checked before argv[0] is read, because an empty command has no first word.
        // Whatever is not "on" goes to the base, which also writes the error messages.
        if (argc >= 1 && std::string(Tcl_GetString(argv[0])) == "on") {
            on = true;
            return TCL_OK;
        }
        return Addressable::Tell(argc, argv, interp);
    }
    // The base answers the word list through this override, so the text must name the base's own
    // word too. The null pointer ends the variable argument list of Tcl_AppendResult.
    int ListCommands(Tcl_Interp* interp) override
    {
        Tcl_AppendResult(interp, "on list", (char*)nullptr);
        return TCL_OK;
    }
    bool on = false;
};

TEST_F(NamingTell, DerivedWordsThenBase)
{
    Lamp lamp;
    EXPECT_EQ(Tell(lamp, {"on"}), TCL_OK);
    EXPECT_TRUE(lamp.on);
    EXPECT_EQ(Tell(lamp, {"list"}), TCL_OK);
    EXPECT_EQ(Result(), "on list");
    // Lamp does not know off, so the base refuses it, and the message shows the bare name lamp
    // because its node has no parent.
    EXPECT_EQ(Tell(lamp, {"off"}), TCL_ERROR);
    EXPECT_EQ(Result(), "Unrecognized command sent to lamp: off\nUse 'list' to list valid commands.");
    EXPECT_EQ(lamp.ClassName(), "Lamp");
}

}  // namespace
