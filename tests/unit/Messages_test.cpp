// The message log: a scope takes what its own thread reported inside it,
// nested scopes take their own share, another thread's reports are never
// mixed in, and what nobody took waits for TakeUnclaimed.  Tell shows the
// first real reason of each file, or the warnings, or the success.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <tcl.h>

#include "core/Messages.h"
#include "TestInterp.h"

namespace {

std::string Lines(const std::vector<Messages::Message>& messages) {
    std::string all;
    for (const Messages::Message& m : messages)
        all += (m.kind == Messages::Kind::Refusal ? "R " : "W ") + Messages::Line(m) + "|";
    return all;
}

}  // namespace

TEST(Messages, ScopesTakeWhatTheirThreadReportedInsideThem) {
    Messages::TakeUnclaimed();
    Messages::Refuse("before.gutm", "not in any scope");
    Messages::Scope outer("scene.zeb");
    Messages::Warn("", "one\n  two  \r\n\n");  // the scope's file, one line
    // Another thread, without and with a scope of its own, reports while
    // this one's scope is open and takes its own share after this one took.
    std::promise<void> reported, taken;
    std::string otherTook;
    std::thread other([&] {
        Messages::Refuse("other.tif", "said meanwhile");
        Messages::Scope own("own.nc");
        Messages::Refuse("", "GDAL's reason");
        reported.set_value();
        taken.get_future().wait();
        otherTook = Lines(own.Take());
    });
    reported.get_future().wait();
    {
        Messages::Scope inner("a.tube");
        Messages::Refuse("", "bad radius");
        Messages::Refuse("", "");  // says nothing
        EXPECT_EQ(Lines(inner.Take()), "R a.tube: bad radius|");
        Messages::Refuse("b.tube", "Load error, can't open file: b.tube");
    }
    // The inner scope's untaken message is the outer one's.
    EXPECT_EQ(Lines(outer.Take()), "W scene.zeb: one; two|R Load error, can't open file: b.tube|");
    EXPECT_EQ(Lines(outer.Take()), "");
    taken.set_value();
    other.join();
    EXPECT_EQ(otherTook, "R own.nc: GDAL's reason|");
    EXPECT_EQ(Lines(Messages::TakeUnclaimed()), "R before.gutm: not in any scope|R other.tif: said meanwhile|");
}

TEST(Messages, WhatTheOutermostScopeLeftWaitsForTheUnclaimedTake) {
    Messages::TakeUnclaimed();
    { Messages::Scope s("x.arm"); Messages::Warn("", "nan origin taken as 0"); }
    Messages::Scope later("y.arm");
    EXPECT_EQ(Lines(later.Take()), "") << "a later scope does not take an earlier one's leftovers";
    EXPECT_EQ(Lines(Messages::TakeUnclaimed()), "W x.arm: nan origin taken as 0|");
}

// A reader that complains without end fills the log only so far: the first
// reasons stay, and what nobody takes makes room for a load's own.
TEST(Messages, TheLogIsBounded) {
    Messages::TakeUnclaimed();
    for (int i = 0; i < 5000; ++i) Messages::Refuse("fuzz.clut", "line " + std::to_string(i));
    Messages::Scope load("big.clut");
    for (int i = 0; i < 5000; ++i) Messages::Warn("", "bad entry line skipped: " + std::string(2000, 'x'));
    const std::vector<Messages::Message> taken = load.Take();
    ASSERT_FALSE(taken.empty());
    EXPECT_LE(taken.size(), 1000u);
    EXPECT_EQ(taken.front().text.substr(0, 30), "bad entry line skipped: xxxxxx");
    EXPECT_LT(taken.front().text.size(), 500u);
    EXPECT_TRUE(Messages::TakeUnclaimed().empty()) << "the unclaimed ones made room";
}

TEST(Messages, TheFirstRefusalOfEachFileAndEachWarningOnce) {
    using Messages::Kind;
    std::vector<Messages::Message> said = {
        {Kind::Warning, "g.gutm", "Cannot find projection UTM.ZONE99", {}},
        {Kind::Refusal, "a.tif", "No such file", {}},
        {Kind::Refusal, "a.tif", "No object loaded!", {}},
        {Kind::Warning, "g.gutm", "Cannot find projection UTM.ZONE99", {}},
        {Kind::Refusal, "b.clut", "not readable", {}},
    };
    EXPECT_EQ(Lines(Messages::FirstRefusals(said)), "R a.tif: No such file|R b.clut: not readable|");
    EXPECT_EQ(Lines(Messages::Warnings(said)), "W g.gutm: Cannot find projection UTM.ZONE99|");
}

// Tell calls the script's procedures with the lines it shows.
TEST(Messages, TellShowsRefusalsElseWarningsElseTheSuccess) {
    TestInterp host;
    Tcl_Interp* interp = host;
    Tcl_Eval(interp,
             "set ::heard {}\n"
             "foreach p {loadFailed saveFailed refused warned statusMessage noteMessage} {\n"
             "  proc $p args \"lappend ::heard \\[list $p {*}\\$args\\]\"\n"
             "}\n");
    using Messages::Kind;
    const std::vector<Messages::Message> refused = {{Kind::Warning, "w.gdl", "2000000000 points claimed; 3 read", {}},
                                                    {Kind::Refusal, "a.tif", "No such file", {}},
                                                    {Kind::Refusal, "a.tif", "No object loaded!", {}}};
    const std::vector<Messages::Message> warned = {refused[0]};
    struct Case {
        Messages::Work work;
        std::vector<Messages::Message> messages;
        const char* done;
        const char* want;
    } cases[] = {
        {Messages::Work::Load, refused, "Loaded a.tif",
         "{noteMessage refusal {a.tif: No such file}} {noteMessage warning {w.gdl: 2000000000 points claimed; 3 "
         "read}} {loadFailed a.tif {{a.tif: No such file}}}"},
        {Messages::Work::Save, {refused[1]}, "Saved",
         "{noteMessage refusal {a.tif: No such file}} {saveFailed a.tif {{a.tif: No such file}}}"},
        {Messages::Work::Other, {refused[1]}, "",
         "{noteMessage refusal {a.tif: No such file}} {refused {{a.tif: No such file}}}"},
        {Messages::Work::Load, warned, "Loaded w.gdl",
         "{noteMessage warning {w.gdl: 2000000000 points claimed; 3 read}} {warned {{w.gdl: 2000000000 points "
         "claimed; 3 read}}}"},
        {Messages::Work::Load, {}, "Loaded g.gutm", "{statusMessage {Loaded g.gutm}}"},
        {Messages::Work::Load, {}, "", ""},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        Tcl_SetVar(interp, "::heard", "", TCL_GLOBAL_ONLY);
        Messages::Tell(c.work, c.messages.empty() ? "" : c.messages.back().file, c.messages, c.done);
        EXPECT_EQ(std::string(Tcl_GetVar(interp, "::heard", TCL_GLOBAL_ONLY)), c.want);
    }
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_NE(terminal.find("Load failed: a.tif: No such file\n"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("Warning: w.gdl: 2000000000 points claimed; 3 read\n"), std::string::npos) << terminal;
}
