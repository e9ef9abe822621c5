// Both output streams caught and passed on.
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

// Nests one ConsoleCapture inside another, and both inside GoogleTest's own capture, to check that
// caught text is also passed outward: the inner one's text reaches the outer one, and all of it
// reaches the streams beneath. The captures end in the reverse order of their start.
TEST(ConsoleCapture, CatchesBothStreamsAndPassesThemOn) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ConsoleCapture outer;
    std::fprintf(stderr, "complaint\n");
    // No newline ends this text, so it may still sit in the stdio buffer; it must be caught all
    // the same.
    std::printf("progress ");
    {
        ConsoleCapture inner;
        std::fprintf(stderr, "inner\n");
        ConsoleCapture::Caught caught = inner.End();
        EXPECT_EQ(caught.errors, "inner\n");
        EXPECT_EQ(caught.output, "");
    }
    ConsoleCapture::Caught caught = outer.End();
    EXPECT_EQ(outer.End().errors, "") << "a second End answers nothing";
    EXPECT_EQ(caught.errors, "complaint\ninner\n");
    EXPECT_EQ(caught.output, "progress ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "progress ");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "complaint\ninner\n");
}
