// What became of a load reaches the script: the first real reason of each
// file that failed (a missing file is called missing, a file nobody reads is
// shown by how it begins, a reader's own words), one per failed entry of a
// scene file; else the warnings; else "Loaded <file>", which replaces an
// older failure's text.  The terminal shows the same line, and the readers'
// chatter stays there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tcl.h>
#include <unistd.h>

#include "core/Messages.h"
#include "scene/Object.h"
#include "scene/Scene3D.h"
#include "scene/SceneFileGlue.h"
#include "shell/WindowNotices.h"
#include "textures/TextureMap.h"
#include "SceneFixture.h"
#include "TestFiles.h"

namespace {

class LoadReport : public SceneFixture {
protected:
    void BeforeScene() override {
        Tcl_Eval(interp,
                 "set ::reports {}\n"
                 "proc bgerror {m} { lappend ::reports [list bgerror $m] }\n"
                 "proc loadFailed {file reasons} { lappend ::reports [list failed $reasons] }\n"
                 "proc warned {lines} { lappend ::reports [list warned $lines] }\n"
                 "proc statusMessage {text} { lappend ::reports [list status $text] }\n");
    }
    void SetUp() override {
        SceneFixture::SetUp();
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
        // The scene keeps its textures for the colour-table editor: they
        // go here.
        while (TextureMap* t = scene->GetTextureAt(0)) {
            scene->RemoveTexture(t->GetSerialId());
            delete t;
        }
        SceneFixture::TearDown();
    }
    std::string Reports() { return Tcl_GetVar(interp, "::reports", TCL_GLOBAL_ONLY); }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir + name;
        std::ofstream(path) << text;
        return path;
    }
    struct Case {
        std::string file;
        std::string want;  // the Tcl list of reports
    };
    // Loads each case's file in turn; answers what the terminal heard.
    std::string Run(const std::vector<Case>& cases) {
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
        return said;
    }
    std::string prefix, dir;
};

}  // namespace

TEST_F(LoadReport, EveryFailedFileIsReportedWithItsFirstRealReason) {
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
    const std::string notes = Write("notes.unknownkind", "hello, \"world\"\nmore\n");
    const std::string program = Write("program.unknownkind", std::string("\x7f" "ELF\x02\x01\n\0\0", 9));
    const std::string empty = Write("empty.unknownkind", "");
    const std::string folder = dir + "folder.gutm";
    std::filesystem::create_directory(folder);
    const std::string list = "{failed {{";
    const std::vector<Case> cases = {
        {good, "{status {Loaded first.sample}}"},
        {missing, list + missing + ": No such file}}}"},
        {dir + "gone.tif", list + dir + "gone.tif: No such file}}}"},
        {dir + "gone.grd", list + dir + "gone.grd: No such file}}}"},
        {folder, list + folder + ": is a folder, not a file}}}"},
        {"noextension", "{failed {{noextension: No object loaded! (the name has no extension to tell its kind)}}}"},
        {notes, list + notes + ": not a picture, a grid or an object file this viewer knows (it starts with "
                               "\"hello, \"world\"\")}}}"},
        {program, list + program + ": not a picture, a grid or an object file this viewer knows (it starts with "
                                 "\"\\x7FELF\\x02\\x01\")}}}"},
        {empty, list + empty + ": not a picture, a grid or an object file this viewer knows (it is empty)}}}"},
        {dir + "none.zeb", list + dir + "none.zeb: No such file}}}"},
        {scene2, list + missing + ": No such file}}}"},
        {self, "{status {Loaded " + prefix + "self.zeb}}"},
        {leading, "{status {Loaded " + prefix + "leading.zeb}}"},
    };
    const std::string said = Run(cases);
    EXPECT_NE(said.find("Load failed: " + missing + ": No such file\n"), std::string::npos)
        << "the terminal reads as the window: " << said;
}

// A texture that fails is reported by its own reader's words, on its own or
// as an entry of a scene file; a second texture of a loaded one's name is
// refused as the duplicate it is.
TEST_F(LoadReport, FailedTexturesAreReportedToo) {
    const std::string bad = Write("bad.clut", "this is no colour table\n");
    const std::string withTexture = Write("textured.zeb", "textures\n" + dir + "gone.clut x*\nobjects\nend\n");
    std::ifstream ocean(DataFile("scene/ocean.clut"));
    const std::string table = Write("ocean.clut", std::string(std::istreambuf_iterator<char>(ocean), {}));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    WindowNotices::LoadAndReport(*scene, bad.c_str(), interp);
    const std::string direct = Reports();
    Tcl_SetVar(interp, "::reports", "", TCL_GLOBAL_ONLY);
    WindowNotices::LoadAndReport(*scene, withTexture.c_str(), interp);
    const std::string listed = Reports();
    Tcl_SetVar(interp, "::reports", "", TCL_GLOBAL_ONLY);
    WindowNotices::LoadAndReport(*scene, table.c_str(), interp);
    WindowNotices::LoadAndReport(*scene, table.c_str(), interp);
    const std::string twice = Reports();
    // The same through a scene file loaded again.
    const std::string reloaded = Write("reloaded.zeb", "textures\n" + prefix + "ocean.clut\nobjects\nend\n");
    Tcl_SetVar(interp, "::reports", "", TCL_GLOBAL_ONLY);
    WindowNotices::LoadAndReport(*scene, reloaded.c_str(), interp);
    const std::string again = Reports();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(direct.find(bad), std::string::npos) << direct;
    EXPECT_EQ(direct.find("No object loaded"), std::string::npos) << "the reader said why first: " << direct;
    EXPECT_EQ(direct.find("cannot be read"), std::string::npos) << "the reader said why: " << direct;
    EXPECT_NE(listed.find(dir + "gone.clut: No such file"), std::string::npos) << listed;
    EXPECT_EQ(twice, "{status {Loaded " + prefix + "ocean.clut}} {failed {{" + table + ": a texture named \"" +
                         prefix + "ocean.clut\" is loaded already (File > Clear Scene empties the scene for a "
                                  "fresh load)}}}")
        << twice;
    EXPECT_NE(again.find(table + ": a texture named \"" + prefix + "ocean.clut\" is loaded already"), std::string::npos)
        << again;
}

// A load asked for while another one runs (a scene file's script) is told
// with the outer one, not on its own: the outer one's "Loaded" would hide it.
TEST_F(LoadReport, ALoadInsideALoadIsToldWithIt) {
    const std::string missing = dir + "inner.sample";
    testing::internal::CaptureStderr();
    Messages::Scope outer("scene.zeb");
    WindowNotices::LoadAndReport(*scene, missing.c_str(), interp);
    const std::vector<Messages::Message> taken = outer.Take();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reports(), "");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(Messages::Line(taken[0]), missing + ": No such file");
}

TEST(WindowNotices, StereoTextSaysWhyAndHowToGetSideBySide) {
    EXPECT_EQ(WindowNotices::StereoText(false, false, false), "Stereo off");
    EXPECT_EQ(WindowNotices::StereoText(true, true, false), "Stereo on");
    EXPECT_EQ(WindowNotices::StereoText(true, false, true), "Stereo on: side by side");
    EXPECT_NE(WindowNotices::StereoText(true, false, false).find("Options > Side-by-side Stereo"), std::string::npos);
}

TEST(WindowNotices, PixelSizeTextHasItsUnit) {
    EXPECT_EQ(WindowNotices::PixelSizeText(52.137), "Pixel size at pointer: 52.14 m");
    EXPECT_EQ(WindowNotices::PixelSizeText(1234.6), "Pixel size at pointer: 1235 m");
    EXPECT_EQ(WindowNotices::PixelSizeText(0.01234), "Pixel size at pointer: 0.0123 m");
}
