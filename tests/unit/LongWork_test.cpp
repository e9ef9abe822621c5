// Long work on the Tk thread: events serviced between its steps, notices
// through the script, the busy state and the input hooks.
#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "core/LongWork.h"
#include "core/TclHost.h"
#include "core/UpwardHooks.h"
#include "TestInterp.h"

namespace {

class LongWorkTest : public testing::Test {
protected:
    void SetUp() override {
        // Tcl reports errors from event scripts through bgerror; keeping the message in ::bg lets
        // a test ask whether there was one.
        Tcl_Eval(interp, "proc bgerror {m} {set ::bg $m}");
    }
    std::string Eval(const char* script) {
        Tcl_Eval(interp, script);
        return Tcl_GetStringResult(interp);
    }
    TestInterp host;
    // Declared after host because members are initialised in that order, and this pointer is taken
    // from host.
    Tcl_Interp* const interp = host;
};

// At namespace scope so that the hooks, lambdas without captures, can count in them.
int holds = 0, releases = 0;

}  // namespace

TEST_F(LongWorkTest, TimersAndIdleScriptsRunWhileFileEventsWait) {
    Eval("set ::fired {}; after 0 {lappend ::fired timer}; after idle {lappend ::fired idle}");
    LongWork work("Resampling a.gutm");
    EXPECT_GE(work.ServiceEvents(), 2);
    EXPECT_EQ(Eval("lsort $::fired"), "idle timer");
}

TEST_F(LongWorkTest, AnIdleScriptThatRequeuesItselfDoesNotHoldTheWork) {
    Eval("set ::n 0; proc again {} {incr ::n; after idle again}; after idle again");
    LongWork work("x");
    EXPECT_GE(work.ServiceEvents(), 1);  // returns after its time slice
    // Takes the waiting script out of the queue, which would otherwise go on requeuing itself.
    Eval("after cancel again");
}

TEST_F(LongWorkTest, NoticesReachTheScriptOnlyWhereItDefinesThem) {
    LongWork work("x");
    work.Notice("Resampled 10%");  // no progressNotice: nothing, no error
    EXPECT_EQ(Eval("info exists ::bg"), "0");
    Eval("proc progressNotice {text} {lappend ::notices $text}");
    work.Notice("Resampled 20%");
    // Pasted into a script unquoted, the brackets, the open brace and the dollar sign would be
    // read as Tcl syntax.
    work.Notice("a [b] {c $d");  // any text arrives as one word
    EXPECT_EQ(Eval("llength $::notices"), "2");
    EXPECT_EQ(Eval("lindex $::notices 1"), "a [b] {c $d");
}

TEST(LongWork, BusyWhileOnTheStackAndHooksOnlyAtTheOutermost) {
    holds = releases = 0;
    LongWorkGate().hold = [] { ++holds; };
    LongWorkGate().release = [] { ++releases; };
    EXPECT_FALSE(LongWork::Active());
    EXPECT_EQ(LongWork::BusyMessage(), "");
    {
        LongWork outer("Resampling a.gutm");
        EXPECT_TRUE(LongWork::Active());
        {
            LongWork inner("Resampling b.gutm");
            // The message names the innermost work; when that ends, the outer one's name returns.
            EXPECT_EQ(LongWork::BusyMessage(), "busy: Resampling b.gutm is not done yet");
        }
        EXPECT_EQ(LongWork::BusyMessage(), "busy: Resampling a.gutm is not done yet");
        // Still 1 after the inner work, which called neither hook.
        EXPECT_EQ(holds, 1);
        EXPECT_EQ(releases, 0);
    }
    EXPECT_FALSE(LongWork::Active());
    EXPECT_EQ(releases, 1);
    // The hooks outlive the test, so they are reset to keep later work from calling these
    // counters.
    LongWorkGate() = LongWorkHooks();
}

TEST(LongWork, WithoutAnInterpreterNothingRuns) {
    LongWork work("x");
    // No interpreter has been made in this test, so there are no events to service and Notice has
    // nowhere to send its text.
    EXPECT_EQ(work.ServiceEvents(), 0);
    work.Notice("Resampled 1%");
}

TEST(LongWork, AGiveUpHoldsUntilForgivenWhateverWorkBeginsOrEnds) {
    EXPECT_FALSE(LongWork::GivingUp());
    {
        LongWork work("Loading a.tif");
        LongWork::GiveUp();
        EXPECT_TRUE(LongWork::GivingUp());
    }
    // The rest of the load that was given up is given up too.
    {
        LongWork next("Loading b.tif");
        EXPECT_TRUE(LongWork::GivingUp());
    }
    // The flag outlasts the work that set it, so without this call later tests would find their
    // work given up.
    LongWork::Forgive();
    EXPECT_FALSE(LongWork::GivingUp());
}
