// RemoteBounds: the bounds remote clients meet, read from Tcl variables, and
// the slots their objects hold until the objects die.
#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "remote/RemoteBounds.h"

namespace {

struct Interp {
    Interp() {
        Tcl_FindExecutable(nullptr);
        interp = Tcl_CreateInterp();
    }
    ~Interp() { Tcl_DeleteInterp(interp); }
    Tcl_Interp* interp;
};

}  // namespace

TEST(RemoteBoundsTest, BoundsFromTheirVariables) {
    Interp tcl;
    const struct {
        const char* value;  // null: the variable is not set
        unsigned limit;
        bool named;  // the bad value is named on the error stream
    } cases[] = {
        {nullptr, 64, false}, {"10", 10, false},   {"0", 0, false},     {"100000", 100000, false},
        {"100001", 64, true}, {"-1", 64, true},    {"many", 64, true},  {"2.5", 64, true},
        {"", 64, true},       {"1e3", 64, true},   {"99999999999999999999", 64, true},
    };
    for (const auto& c : cases) {
        if (c.value)
            Tcl_SetVar(tcl.interp, "corbaMaxObjects", c.value, TCL_GLOBAL_ONLY);
        else
            Tcl_UnsetVar(tcl.interp, "corbaMaxObjects", TCL_GLOBAL_ONLY);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RemoteBounds::Limit(RemoteBounds::Objects, tcl.interp), c.limit) << (c.value ? c.value : "unset");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Ignoring corbaMaxObjects") != std::string::npos, c.named) << said;
    }
    // Each bound has its own variable and default.
    EXPECT_EQ(RemoteBounds::Limit(RemoteBounds::Windows, tcl.interp), 4u);
    EXPECT_EQ(RemoteBounds::Limit(RemoteBounds::Streams, tcl.interp), 8u);
    Tcl_SetVar(tcl.interp, "corbaMaxWindows", "9", TCL_GLOBAL_ONLY);
    Tcl_SetVar(tcl.interp, "corbaMaxStreams", "11", TCL_GLOBAL_ONLY);
    EXPECT_EQ(RemoteBounds::Limit(RemoteBounds::Windows, tcl.interp), 9u);
    EXPECT_EQ(RemoteBounds::Limit(RemoteBounds::Streams, tcl.interp), 11u);
    EXPECT_EQ(RemoteBounds::Limit(RemoteBounds::Streams, nullptr), 8u);
}

// Every object takes an object slot; streams and objects with a window take
// theirs too; the first bound passed is named; a dead object frees its
// slots and no other.
TEST(RemoteBoundsTest, SlotsAreTakenAndFreed) {
    Interp tcl;
    Tcl_SetVar(tcl.interp, "corbaMaxObjects", "3", TCL_GLOBAL_ONLY);
    Tcl_SetVar(tcl.interp, "corbaMaxWindows", "1", TCL_GLOBAL_ONLY);
    Tcl_SetVar(tcl.interp, "corbaMaxStreams", "1", TCL_GLOBAL_ONLY);
    RemoteBounds bounds;
    int a, b, c;
    RemoteBounds::Kind full = RemoteBounds::KindCount;
    unsigned limit = 0;
    ASSERT_TRUE(bounds.Admits(true, true, tcl.interp, &full, &limit));
    bounds.Note(&a, true, true);  // a swath stream: a stream with a window
    EXPECT_FALSE(bounds.Admits(false, true, tcl.interp, &full, &limit));
    EXPECT_EQ(full, RemoteBounds::Windows);
    EXPECT_EQ(limit, 1u);
    EXPECT_FALSE(bounds.Admits(true, false, tcl.interp, &full, &limit));
    EXPECT_EQ(full, RemoteBounds::Streams);
    EXPECT_TRUE(bounds.Admits(false, false, tcl.interp, &full, &limit));
    bounds.Note(&b, false, false);
    bounds.Note(&c, false, false);
    EXPECT_FALSE(bounds.Admits(false, false, tcl.interp, &full, &limit));
    EXPECT_EQ(full, RemoteBounds::Objects);
    EXPECT_EQ(limit, 3u);
    EXPECT_EQ(bounds.Count(RemoteBounds::Objects), 3u);
    EXPECT_EQ(bounds.Count(RemoteBounds::Windows), 1u);
    EXPECT_EQ(bounds.Count(RemoteBounds::Streams), 1u);

    int stranger;
    bounds.Forget(&stranger);
    EXPECT_EQ(bounds.Count(RemoteBounds::Objects), 3u);
    bounds.Forget(&a);
    EXPECT_EQ(bounds.Count(RemoteBounds::Objects), 2u);
    EXPECT_EQ(bounds.Count(RemoteBounds::Windows), 0u);
    EXPECT_EQ(bounds.Count(RemoteBounds::Streams), 0u);
    EXPECT_TRUE(bounds.Admits(true, true, tcl.interp, &full, &limit));

    EXPECT_EQ(RemoteBounds::RefusalText(RemoteBounds::Streams, 1, "XYZStream"),
              "A remote client may make at most 1 streams: XYZStream refused (set corbaMaxStreams to allow more)");
}
