// The script event bridge: user notices become userEvent calls, made only
// when the script defines it, with names as single words.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/InputMediator.h"
#include "scene/Object.h"
#include "pose/PosableStateBase.h"
#include "scene/SampleObject.h"
#include "shell/HackInteractor.h"
#include "TestInterp.h"

namespace {

// Feeds hand-made notices to the bridge and reads back, through Tcl variables, what the script
// received. Each test that expects calls first defines a userEvent that appends its arguments to
// ::calls. The bridge's answer tells whether it consumed the notice, 1, or passed it on, 0. The
// second object's name is built to run a command if it is ever evaluated as script.
class HackInteractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Errors raised in the background land in ::bg, so a test can show that there were none.
        Tcl_Eval(interp, "proc bgerror {m} {set ::bg $m}");
        first.reset(SampleObject::Create());
        second.reset(SampleObject::Create());
        first->SetName("probe");
        second->SetName("a[set ::ran 1]{");
    }
    void TearDown() override {
        first.reset();
        second.reset();
    }
    int Notice(uint32_t code, intptr_t d1, intptr_t d2) {
        InteractionEvent e(code);
        e.datum1 = d1;
        e.datum2 = d2;
        return bridge.HandleEvent(code, &e);
    }
    // Gives "<unset>" for a missing variable, which keeps it apart from one that is empty.
    std::string Var(const char* name) {
        const char* v = Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY);
        return v ? v : "<unset>";
    }
    TestInterp host;
    // Initialised from host, which must therefore be declared first.
    Tcl_Interp* const interp = host;
    HackInteractor bridge;
    std::unique_ptr<Object> first, second;
};

TEST_F(HackInteractorTest, WithoutUserEventTheNoticeIsStillConsumed) {
    EXPECT_EQ(Notice(EventCode::ObjectSelected(), reinterpret_cast<intptr_t>(first.get()), -1), 1);
    EXPECT_EQ(Var("bg"), "<unset>");
}

TEST_F(HackInteractorTest, NoticesBecomeCalls) {
    Tcl_Eval(interp, "proc userEvent {args} {lappend ::calls $args}");
    const intptr_t a = reinterpret_cast<intptr_t>(first.get());
    const intptr_t b = reinterpret_cast<intptr_t>(second.get());
    static const char play[] = "play";
    EXPECT_EQ(Notice(EventCode::ObjectSelected(), a, -1), 1);
    EXPECT_EQ(Notice(EventCode::ObjectSelected(), b, 7), 1);
    EXPECT_EQ(Notice(EventCode::InCloseProximity(), a, b), 1);
    EXPECT_EQ(Notice(EventCode::InterpolationBounds(), a, 0), 1);
    EXPECT_EQ(Notice(EventCode::MovieStateChanged(), a, reinterpret_cast<intptr_t>(play)), 1);
    EXPECT_EQ(Var("ran"), "<unset>");  // the odd name ran nothing
    Tcl_Eval(interp, "join [lmap c $::calls {llength $c}] ,");
    // The fourth call has two words because an interpolation notice carries only its object.
    EXPECT_STREQ(Tcl_GetStringResult(interp), "3,3,3,2,3");
    Tcl_Eval(interp, "lindex $::calls 1 1");
    EXPECT_STREQ(Tcl_GetStringResult(interp), ".Posable.Object.a[set ::ran 1]{");
    Tcl_Eval(interp, "lindex $::calls 0");
    EXPECT_STREQ(Tcl_GetStringResult(interp), "objectSelected .Posable.Object.probe -1");
}

TEST_F(HackInteractorTest, MissingObjectsOrTextPassTheNoticeOn) {
    Tcl_Eval(interp, "proc userEvent {args} {lappend ::calls $args}");
    const intptr_t a = reinterpret_cast<intptr_t>(first.get());
    // A proximity notice needs both operands; with the second one null no call is made.
    EXPECT_EQ(Notice(EventCode::InProximity(), a, 0), 0);
    EXPECT_EQ(Notice(EventCode::ObjectSelected(), 0, -1), 0);
    EXPECT_EQ(Notice(EventCode::MovieStateChanged(), a, 0), 0);
    // Passed on although it has an object.
    EXPECT_EQ(Notice(EventCode::SceneChanged(), a, 0), 0);
    EXPECT_EQ(Var("calls"), "<unset>");
}

}  // namespace

namespace {

// The proximity highlighter posts its operand states, not objects: the
// bridge names them by their own nodes.
TEST_F(HackInteractorTest, ProximityNoticesNameTheOperandStates) {
    Tcl_Eval(interp, "proc userEvent {args} {lappend ::calls $args}");
    // Taken as TellableInterface pointers before the cast to an integer, since the bridge gets
    // only the bare address.
    TellableInterface* a = first->GetPosableState();
    TellableInterface* b = second->GetPosableState();
    EXPECT_EQ(Notice(EventCode::OutOfProximity(), reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b)), 1);
    Tcl_Eval(interp, "lindex $::calls 0");
    // The name's lone open brace rules out quoting the word with braces, so Tcl writes the list
    // with backslashes; the word itself is unchanged.
    EXPECT_STREQ(Tcl_GetStringResult(interp), "outOfProximity .Posable.Object.probe .Posable.Object.a\\[set\\ ::ran\\ 1\\]\\{");
    // An object handed over as itself names the same node.
    EXPECT_EQ(static_cast<void*>(static_cast<TellableInterface*>(first.get())), static_cast<void*>(first.get()));
}

}  // namespace
