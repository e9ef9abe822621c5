// Failed loads reach the script's loadFailed with their reasons: what the
// readers said while reading (the error stream first, else standard
// output), the scene's own messages, one reason per failed entry of a scene
// file; the console still shows everything.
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

namespace {

class LoadReport : public ::testing::Test {
protected:
    void SetUp() override {
        interp = Tcl_CreateInterp();
        ToglWindow::Interp = interp;
        DefineUiStubs(interp);
        Tcl_Eval(interp,
                 "set ::reports {}\n"
                 "proc bgerror {m} { lappend ::reports [list bgerror $m] }\n"
                 "proc loadFailed {file reasons} { lappend ::reports [list $file $reasons] }\n");
        InstallSceneFileGlue();
        scene = new Scene3D();
        // Each run its own names: CTest runs the tests in parallel.
        prefix = "loadreport_" + std::to_string(getpid()) + "_";
        dir = testing::TempDir() + prefix;
    }
    void TearDown() override {
        for (Object* o = scene->Head() ? scene->Head()->object : nullptr; o;
             o = scene->Head() ? scene->Head()->object : nullptr) {
            o->MarkForDeletion();
            scene->PurgeMarked(false);
        }
        delete scene;
        ToglWindow::Interp = nullptr;
        Tcl_DeleteInterp(interp);
    }
    std::string Reports() { return Tcl_GetVar(interp, "::reports", TCL_GLOBAL_ONLY); }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir + name;
        std::ofstream(path) << text;
        return path;
    }
    Tcl_Interp* interp = nullptr;
    Scene3D* scene = nullptr;
    std::string prefix, dir;
};

}  // namespace

TEST_F(LoadReport, EveryFailedFileIsReportedWithItsReason) {
    const std::string good = DataFile("scene/first.sample");
    const std::string missing = dir + "missing.sample";
    // Entries of a scene file are relative to it.
    std::ifstream sample(good);
    Write("first.sample", std::string(std::istreambuf_iterator<char>(sample), {}));
    const std::string scene2 =
        Write("mixed.zeb", "textures\nobjects\n" + prefix + "first.sample\n" + prefix + "missing.sample\nend\n");
    const std::string self = Write("self.zeb", "textures\nobjects\nend\n");
    // The leading list: an entry not found as given is found beside the file.
    const std::string leading = Write("leading.zeb", prefix + "first.sample\nend\n");
    struct Case {
        std::string file;
        std::string want;  // the Tcl list of reports, "" for none
    } cases[] = {
        {good, ""},
        {missing, "{" + missing + " {{Load error, can't open file: " + missing + "}}}"},
        {"noextension", "{noextension {{noextension: No object loaded! (the name has no extension to tell its kind)}}}"},
        {"notes.unknownkind", "{notes.unknownkind {{notes.unknownkind: No object loaded!; (no reader for files ending in .unknownkind)}}}"},
        {dir + "none.zeb", "{" + dir + "none.zeb {{Can't open scene: " + dir + "none.zeb}}}"},
        {scene2, "{" + scene2 + " {{Load error, can't open file: " + missing + "}}}"},
        {self, ""},
        {leading, ""},
    };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    std::vector<std::string> got;
    for (const Case& c : cases) {
        Tcl_SetVar(interp, "::reports", "", TCL_GLOBAL_ONLY);
        WindowNotices::LoadAndReport(*scene, c.file.c_str(), interp);
        got.push_back(Reports());
    }
    std::string said = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << cases[i].file;
    EXPECT_NE(said.find("Load error, can't open file: " + missing), std::string::npos) << "the console still hears it";
}

// A texture that fails is reported by its own reader's words, on its own or
// as an entry of a scene file; it is no unknown kind of file.
TEST_F(LoadReport, FailedTexturesAreReportedToo) {
    const std::string bad = Write("bad.clut", "this is no colour table\n");
    const std::string withTexture = Write("textured.zeb", "textures\n" + dir + "gone.clut x*\nobjects\nend\n");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    WindowNotices::LoadAndReport(*scene, bad.c_str(), interp);
    std::string direct = Reports();
    Tcl_SetVar(interp, "::reports", "", TCL_GLOBAL_ONLY);
    WindowNotices::LoadAndReport(*scene, withTexture.c_str(), interp);
    std::string listed = Reports();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(direct.find(bad), std::string::npos) << direct;
    EXPECT_EQ(direct.find("no reader"), std::string::npos) << direct;
    EXPECT_EQ(direct.find("cannot be read"), std::string::npos) << "the reader said why: " << direct;
    EXPECT_NE(listed.find(dir + "gone.clut"), std::string::npos) << listed;
}

TEST(WindowNotices, PixelSizeTextHasItsUnit) {
    EXPECT_EQ(WindowNotices::PixelSizeText(52.137), "Pixel size at pointer: 52.14 m");
    EXPECT_EQ(WindowNotices::PixelSizeText(1234.6), "Pixel size at pointer: 1235 m");
    EXPECT_EQ(WindowNotices::PixelSizeText(0.01234), "Pixel size at pointer: 0.0123 m");
}
