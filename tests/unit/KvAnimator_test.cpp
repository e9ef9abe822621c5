// kv animator through a real interpreter: types, create with its target and
// operands, list, delete, the two mediators, and kv address delete of the
// things that belong to no one.
#include <gtest/gtest.h>

#include <string>
#include <tcl.h>

#include "pose/AddressGroups.h"
#include "pose/Animator.h"
#include "pose/PosableLookup.h"
#include "pose/PosableStateBase.h"
#include "core/Joystick.h"
#include "shell/KvCommand.h"

namespace {

// A plain interpreter with the program's kv command.
class KvAnimatorTest : public ::testing::Test {
protected:
    // The command object is made once and shared by the tests, while each test gets a new
    // interpreter that PackageInit must equip again.
    void SetUp() override {
        static KvCommand* kv = new KvCommand();
        interp = Tcl_CreateInterp();
        ASSERT_EQ(kv->PackageInit(interp), 0);
    }
    // KvInterp is static and outlives the test, so it is cleared before the interpreter it points
    // to is deleted.
    void TearDown() override {
        KvCommand::KvInterp = nullptr;
        Tcl_DeleteInterp(interp);
    }
    // The result is copied because the interpreter replaces its own string at the next evaluation.
    int Run(const std::string& script) {
        int code = Tcl_Eval(interp, script.c_str());
        result = Tcl_GetStringResult(interp);
        return code;
    }
    // Gives null both when the name is unknown and when the address belongs to something other
    // than an animator.
    Animator* Named(const char* name) {
        return dynamic_cast<Animator*>(AddressRoot()->FindAddressable(name));
    }
    Tcl_Interp* interp = nullptr;
    std::string result;
};

const std::string Usage =
    "Incorrect use of animator subcommand.  Usage options:\n"
    "kv animator types\n"
    "kv animator create <parent> <newname> <type> [<target> <operand>*]\n"
    "kv animator delete <name>\n"
    "kv animator list [<name>]\n";

}  // namespace

TEST_F(KvAnimatorTest, UsageAndRefusals) {
    struct Case {
        const char* script;
        std::string result;
    } cases[] = {
        {"kv animator", Usage},
        {"kv animator create", Usage},
        {"kv animator frob x", Usage},
        {"kv animator delete", Usage},
        {"kv animator create .Animator", Usage},
        {"kv animator create .Animator a", Usage},
        {"kv animator delete nowhere", "Invalid animator: nowhere"},
        {"kv animator types .Posable", "Invalid animator: .Posable"},
        {"kv animator create nowhere a ImitatingAnimator", "Invalid animator: nowhere"},
        {"kv animator create .Animator a Imitating",
         "Invalid animator type Imitating.  Use \"kv animator types\" to list valid types.\n"},
        {"kv animator create .Animator a.b ImitatingAnimator", "Invalid name a.b.  Name cannot contain dots."},
    };
    // An address that exists but is no animator, such as .Posable, gets the same refusal as an
    // unknown name. A type must be given in full: "Imitating" is not accepted for
    // ImitatingAnimator.
    for (const Case& c : cases) {
        EXPECT_EQ(TCL_ERROR, Run(c.script)) << c.script;
        EXPECT_EQ(c.result, result) << c.script;
    }
    EXPECT_EQ(TCL_OK, Run("kv animator types"));
    EXPECT_EQ("ImitatingAnimator PathAnimator", result);
    // Addresses are reached through global functions and not through the interpreter, so an empty
    // list relies on the other tests deleting the animators they create.
    EXPECT_EQ(TCL_OK, Run("kv animator list"));
    EXPECT_EQ("", result);
}

TEST_F(KvAnimatorTest, CreateJoinsBothMediatorsAtTheHeadAndDeleteLeavesBoth) {
    ASSERT_EQ(TCL_OK, Run("kv posable create .Posable kvaTarget; kv posable create .Posable kvaBase;"
                          "kv posable create .Posable kvaOffset"))
        << result;
    ASSERT_EQ(TCL_OK, Run("kv animator create .Animator follow ImitatingAnimator kvaTarget kvaBase kvaOffset"))
        << result;
    Animator* a = Named(".Animator.follow");
    ASSERT_NE(nullptr, a);
    // The first name after the type becomes the resultant, and the rest fill the operands in order
    // from 0.
    EXPECT_EQ(FindPosableState("kvaTarget"), a->GetResultant());
    EXPECT_EQ(FindPosableState("kvaBase"), a->GetOperand(0));
    EXPECT_EQ(FindPosableState("kvaOffset"), a->GetOperand(1));
    // A new animator goes in at the head of both chains, ahead of whatever joined earlier.
    EXPECT_EQ(a, WindowEventMediator().Head()->interactor);
    EXPECT_EQ(a, JoystickMediator().Head()->interactor);
    EXPECT_TRUE(a->IsRunning());
    EXPECT_EQ(TCL_OK, Run("kv animator list"));
    EXPECT_EQ(".Animator.follow", result);
    EXPECT_EQ(TCL_OK, Run("kv animator types follow"));
    EXPECT_EQ(TCL_OK, Run("kv address type .Animator.follow"));
    EXPECT_EQ("ImitatingAnimator", result);

    // The extra word is refused before anything is deleted, which is why the next delete of the
    // same name still succeeds.
    EXPECT_EQ(TCL_ERROR, Run("kv animator delete follow extra"));
    EXPECT_EQ(Usage, result);
    EXPECT_EQ(TCL_OK, Run("kv animator delete follow")) << result;
    // The object is gone by now; the test uses its old address only as a key to search the chains.
    EXPECT_EQ(nullptr, WindowEventMediator().Find(a, -1));
    EXPECT_EQ(nullptr, JoystickMediator().Find(a, -1));
    EXPECT_EQ(nullptr, Named(".Animator.follow"));
    // Deleting the animator also ends the continuous change it had begun on its target.
    EXPECT_FALSE(FindPosableState("kvaTarget")->isInContinuousChange());
    Run("kv posable delete kvaTarget; kv posable delete kvaBase; kv posable delete kvaOffset");
}

TEST_F(KvAnimatorTest, ATargetThatNamesNothingLeavesAStoppedAnimatorThatForgetsDeletedStates) {
    ASSERT_EQ(TCL_OK, Run("kv posable create .Posable kvbTarget; kv posable create .Posable kvbBase"));
    // The operands are bound one by one, so the failure at the last name leaves the target and
    // operand 0 in place. The command reports an error, yet the animator exists under its name,
    // stopped and absent from the joystick chain, and has to be deleted like any other.
    EXPECT_EQ(TCL_ERROR, Run("kv animator create .Animator half PathAnimator kvbTarget kvbBase nowhere"));
    EXPECT_EQ("Invalid posable: nowhere", result);
    Animator* a = Named(".Animator.half");
    ASSERT_NE(nullptr, a);
    EXPECT_FALSE(a->IsRunning());
    EXPECT_EQ(nullptr, JoystickMediator().Find(a, -1));
    EXPECT_EQ(FindPosableState("kvbBase"), a->GetOperand(0));
    // The state goes while the animator holds it: it is let go of.
    EXPECT_EQ(TCL_OK, Run("kv posable delete kvbBase")) << result;
    // The slot is set to null when its state is deleted, so the animator is not left with a
    // dangling pointer.
    EXPECT_EQ(nullptr, a->GetOperand(0));
    EXPECT_EQ(TCL_OK, Run("kv posable delete kvbTarget")) << result;
    EXPECT_EQ(nullptr, a->GetResultant());
    // Delete takes the full address as well as the short name used for "follow" above.
    EXPECT_EQ(TCL_OK, Run("kv animator delete .Animator.half"));
    EXPECT_EQ(nullptr, WindowEventMediator().Find(a, -1));
}

TEST_F(KvAnimatorTest, AddressDeleteTakesOwnerlessStatesAndAnimatorsButNotOwnedThings) {
    // The target is optional: this animator is created without one.
    ASSERT_EQ(TCL_OK, Run("kv posable create .Posable kvcLoose; kv animator create .Animator kvcAnim PathAnimator"));
    Animator* a = Named(".Animator.kvcAnim");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(TCL_OK, Run("kv address delete .Posable.kvcLoose")) << result;
    EXPECT_EQ(nullptr, FindPosableState("kvcLoose"));
    EXPECT_EQ(TCL_OK, Run("kv address delete .Animator.kvcAnim")) << result;
    EXPECT_EQ(nullptr, Named(".Animator.kvcAnim"));
    EXPECT_EQ(nullptr, WindowEventMediator().Find(a, -1));
    EXPECT_EQ(nullptr, JoystickMediator().Find(a, -1));
    // The group itself is refused; only the loose state below it could be deleted this way.
    EXPECT_EQ(TCL_ERROR, Run("kv address delete .Posable"));
}
