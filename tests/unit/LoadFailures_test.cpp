// What a failed load said, noted for the window's notice.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <tcl.h>
#include <unistd.h>
#include "core/ConsoleCapture.h"
#include "scene/LoadFailures.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "scene/SceneFileGlue.h"
#include "shell/ToglWindow.h"
#include "shell/WindowNotices.h"
#include "TestFiles.h"
#include "UiStubs.h"

TEST(LoadFailures, WatchNotesWhatWasSaidUnlessTheLoadSucceeded) {
    LoadFailures log;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        // The braces matter: the failure is noted as the watch goes out of scope, from what was
        // printed during its life.
        LoadFailures::Watch w(log, "a.gutm");
        std::printf("Loading a.gutm ... \n");
        std::fprintf(stderr, "Bad header\n\nline 3: no number\n");
    }
    {
        LoadFailures::Watch w(log, "b.vip");
        std::printf("Invalid keyword FOO\n");
        w.Explain("(and more)");
    }
    {
        LoadFailures::Watch w(log, "c.clut");
        std::fprintf(stderr, "a warning\n");
        // A load that succeeded leaves no entry, even though it printed a warning.
        w.Succeeded();
    }
    { LoadFailures::Watch w(log, "d.tube"); }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    std::vector<LoadFailures::Failure> all = log.Take(0);
    // The three are a.gutm, b.vip and d.tube, in the order their watches ended. The check is fatal
    // because the lines below index the list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].file, "a.gutm");
    EXPECT_EQ(all[0].reason, "Bad header; line 3: no number") << "the error stream, lines joined";
    EXPECT_EQ(all[1].reason, "Invalid keyword FOO; (and more)") << "standard output when no error";
    EXPECT_EQ(all[2].reason, "cannot be read");
    EXPECT_TRUE(log.Take(0).empty()) << "taken";
    log.Note("x", "one");
    // The mark stands after x, so Take(mark) removes y alone and x is still there for the Take(0)
    // that follows.
    size_t mark = log.Mark();
    log.Note("y", "two");
    EXPECT_EQ(log.Take(mark).size(), 1u);
    EXPECT_EQ(log.Take(0).size(), 1u);
}
