// The object base class: keyword loop, naming, saving and text commands.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/DrawContext.h"
#include "core/InputMediator.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "scene/Object.h"
#include "pose/PoseState.h"
#include "scene/SampleObject.h"
#include "scene/Scene3D.h"
#include "scene/VerticalScale.h"
#include "shell/ScaleDrag.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"
#include "TestFiles.h"

namespace {

// An object read by the shared keyword loop alone, saved as its file.
class KeywordObject : public Object {
public:
    KeywordObject() : Object(true, 0) {}
    // The record supplies the class name and extension that the save tests expect in file names,
    // such as KeywordObject0000.kwd.
    const ObjectTypeRecord* GetTypeRecord() override { return &record; }
    void DrawInteractive(float, const DrawContext&) override {}
    bool DrawProgressive(int, const DrawContext&) override { return true; }
    // Nonzero means failure. The failing branch writes some text first, so a test can tell whether
    // half-written output ever reaches the target file.
    int Write(FILE* out) override {
        if (failWrite) {
            std::fputs("partial", out);
            return 1;
        }
        std::fputs("LOCAL_ORIGIN 1 2 3\n", out);
        return 0;
    }
    static ObjectTypeRecord record;
    bool failWrite = false;
};
ObjectTypeRecord KeywordObject::record = {"KeywordObject", "kwd", nullptr, "{{Hide} hide }"};

// Passes the words as a count and an array, the way a Tcl command receives them. The vector is a
// copy that lives until TellStrings returns; the answer is left in interp.
int Say(Object& o, std::vector<const char*> words, Tcl_Interp* interp) {
    return o.TellStrings(static_cast<int>(words.size()), words.data(), interp);
}

}  // namespace

TEST(Object, KeywordLoopReadsTheSharedHeader) {
    ScratchDir dir;
    // Expected state after one Read, including a failed one. REVERSED_XY swaps the first two
    // numbers, so 4000 3000 becomes x 3000, y 4000; an origin without a third number gets z 0. A
    // bad centre on a PROJECT line fails the read, yet projectData is already true by then.
    struct Case {
        const char* what;
        const char* text;
        int result;
        double geoRef[3];
        bool projectData;
        const char* err;
    } cases[] = {
        {"reversed origin", "% a comment\nREVERSED_XY\nLOCAL_ORIGIN 4000 3000 5\n", 0, {3000, 4000, 5}, false, ""},
        {"plain origin", "LOCAL_ORIGIN 4000 3000\n", 0, {4000, 3000, 0}, false, ""},
        {"auto projection", "PROJECT AUTO\nLOCAL_ORIGIN 1 1 1\n", 0, {0, 0, 0}, true, ""},
        {"missing argument", "PROJECT\n", 1, {0, 0, 0}, false,
         "Missing argument(s) on PROJECT line.  Should be\nPROJECT <projection>\n"},
        {"unknown projection", "PROJECT NOWHERE.ZONE\n", 1, {0, 0, 0}, false,
         "Cannot find projection NOWHERE.ZONE\n"},
        {"empty file", "", 0, {0, 0, 0}, false, ""},
        // A non-finite origin would misplace every later object of the scene.
        {"non-finite origin", "LOCAL_ORIGIN nan 3000 5\n", 1, {0, 0, 0}, false,
         "Invalid origin on LOCAL_ORIGIN line: the numbers must be finite.\n"},
        {"non-finite centre", "PROJECT UTM.ZONE19 CENTER -69 inf\n", 1, {0, 0, 0}, true,
         "Invalid origin on PROJECT line: the numbers must be finite.\n"},
    };
    for (const Case& c : cases) {
        // A fresh object per case, so no origin or projection carries over from the row before.
        KeywordObject o;
        o.SetFilePath(dir.Write("k.kwd", c.text).c_str());
        // Both captures must be ended in each round, because gtest allows only one capture per
        // stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(o.Read(), c.result) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 matches only at the start, so the loading line must come first but
        // more output may follow.
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Loading k.kwd ... \n", 0), 0u) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        double g[3];
        o.GetGeoRef(g);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(g[i], c.geoRef[i]) << c.what;
        EXPECT_EQ(o.ProjectsData(), c.projectData) << c.what;
        // Named after the file, also when reading failed.
        EXPECT_STREQ(o.GetPosableState()->GetAddress()->FullName(), ".Posable.Object.k_kwd");
    }
}

TEST(Object, NamedProjectionOnTheOriginLine) {
    ScratchDir dir;
    // Declared before the objects, so it is destroyed after them. The test never hands it to them,
    // yet the projection named in the file must become the scene's.
    Scene3D scene;
    KeywordObject o;
    o.SetFilePath(dir.Write("p.kwd", "LOCAL_ORIGIN 500000 4000000 0 IN UTM.ZONE19\n").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(o.Read(), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(o.GetProjection(), nullptr);
    EXPECT_EQ(scene.GetProjection(), o.GetProjection());
    EXPECT_EQ(scene.ProjectionName(), "UTM.ZONE19");

    // A second object asking for another zone still loads with result 0. It only draws a warning,
    // and the zone that came first stays active.
    KeywordObject other;
    other.SetFilePath(dir.Write("q.kwd", "LOCAL_ORIGIN 1 2 3 IN UTM.ZONE20\n").c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(other.Read(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: conflicting projections.\n.PROJECTION.UTM.ZONE20 was requested, but "
              ".PROJECTION.UTM.ZONE19 is active.\n");
    EXPECT_EQ(scene.ProjectionName(), "UTM.ZONE19");
}

TEST(Object, AutoProjectionPicksTheZoneOfTheFirstPoint) {
    Scene3D scene;
    ScratchDir dir;
    KeywordObject o;
    o.SetFilePath(dir.Write("a.kwd", "PROJECT AUTO\n").c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(o.Read(), 0);
    // Two points of longitude, latitude and height, converted in place. Longitude -70.5 lies
    // between -75, the central meridian of zone 18 (6 * 18 - 183), and -69, that of zone 19, so
    // zone 18 is expected.
    float xyz[6] = {-70.5f, 43.0f, 7.0f, -70.4f, 43.1f, 8.0f};
    EXPECT_EQ(o.ProjectData(2, xyz, true), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Projecting using ZONE18 ... \n"), std::string::npos) << out;
    ASSERT_NE(o.GetProjection(), nullptr);
    // Zone k reaches from its central meridian 6k - 183 to the next one.
    EXPECT_EQ(scene.ProjectionName(), "UTM.ZONE18");
    EXPECT_FLOAT_EQ(xyz[0], 0.0f) << "the first point is the origin";
    EXPECT_FLOAT_EQ(xyz[1], 0.0f);
    EXPECT_FLOAT_EQ(xyz[2], 7.0f);
    // Lower bounds only: at latitude 43 a tenth of a degree is roughly 8 km eastward and 11 km
    // northward.
    EXPECT_GT(xyz[3], 7000.0f);
    EXPECT_GT(xyz[4], 10000.0f);
    // Projecting clears the request, so points already in metres are not projected again.
    EXPECT_FALSE(o.ProjectsData()) << "once";
}

TEST(Object, SaveChoosesAFreeNameAndKeepsOldFilesOnFailure) {
    ScratchDir dir;
    const std::string folder = dir.Path() + "/";
    dir.Write("KeywordObject0000.kwd", "taken");
    KeywordObject o;
    // Number 0000 is taken by the file written above, so the counter moves on to 0001.
    EXPECT_EQ(o.NewSaveName(folder.c_str()), folder + "KeywordObject0001.kwd");
    o.SetName("Shipwreck7");
    // The counter starts again at 0000, because the object's name makes this a different file name
    // from the one taken.
    EXPECT_EQ(o.NewSaveName(folder.c_str()), folder + "KeywordObject0000_Shipwrec.kwd");
    o.SetModified(true);
    // The object has no file yet, so Save picks the name that NewSaveName has just answered, and
    // clears the modified mark on success.
    EXPECT_EQ(o.Save(folder.c_str()), 0);
    EXPECT_FALSE(o.IsModified());
    EXPECT_EQ(ReadFile(folder + "KeywordObject0000_Shipwrec.kwd"), "LOCAL_ORIGIN 1 2 3\n");

    // A failing writer leaves the file as it was.
    std::string target = dir.Write("old.kwd", "precious\n");
    // Write now puts "partial" out before it fails, so finding "precious" afterwards shows that
    // the target was not overwritten.
    o.failWrite = true;
    o.SetModified(true);
    EXPECT_EQ(o.SaveAs(target.c_str()), 1);
    // Still modified, because the changes have not reached a file.
    EXPECT_TRUE(o.IsModified());
    EXPECT_EQ(ReadFile(target), "precious\n");
    // ... and the object keeps its own file, so a reload reads no other.
    EXPECT_EQ(o.GetFullPath(), folder + "KeywordObject0000_Shipwrec.kwd");

    // An object that was never written and cannot be keeps no file name,
    // says why, and writes nothing in the folder.
    KeywordObject unfiled;
    unfiled.failWrite = true;
    EXPECT_EQ(unfiled.Save(dir.Path().c_str()), 1);
    EXPECT_EQ(unfiled.GetFileName(), nullptr);
    EXPECT_EQ(unfiled.SaveError(), "KeywordObject objects cannot be written to a file");
    // access answers 0 for a file that exists. KeywordObject0001.kwd is the name this unnamed
    // object would get, as 0000 is still taken.
    EXPECT_NE(access((folder + "KeywordObject0001.kwd").c_str(), F_OK), 0);
}

// The script names a scene's folder without its '/': the new file lands in
// that folder, not beside it.
TEST(Object, SaveNameJoinsTheFolderWithASeparator) {
    ScratchDir dir;
    KeywordObject o;
    o.SetName("post");
    EXPECT_EQ(o.NewSaveName(dir.Path().c_str()), dir.Path() + "/KeywordObject0000_pos.kwd");
    EXPECT_EQ(o.NewSaveName((dir.Path() + "/").c_str()), dir.Path() + "/KeywordObject0000_pos.kwd");
    // An empty folder gives the bare file name; a separator added here would point to the root
    // directory.
    EXPECT_EQ(o.NewSaveName(""), "KeywordObject0000_pos.kwd");
}

TEST(Object, CounterCountsInDigitsThenLetters) {
    ScratchDir dir;
    const std::string folder = dir.Path() + "/";
    KeywordObject o;
    // The files are empty because only their names matter. With 0000 to 0009 taken, the last place
    // goes on from 9 to a, giving 000a rather than 0010.
    for (const char* taken : {"0000", "0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "0009"})
        dir.Write(std::string("KeywordObject") + taken + ".kwd", "");
    EXPECT_EQ(o.NewSaveName(folder.c_str()), folder + "KeywordObject000a.kwd");
}

TEST(Object, TextCommands) {
    Tcl_Interp* interp = Tcl_CreateInterp();
    KeywordObject o;
    o.SetName("thing");
    // The rows run in order on one object and build on each other: "wireframe 3" sets the value
    // that the next plain "wireframe" reports, and "hide" leaves the object invisible for the
    // check after the loop.
    struct Case {
        std::vector<const char*> words;
        int code;
        const char* result;
    } cases[] = {
        {{"wireframe"}, TCL_OK, "0"},
        {{"wireframe", "3"}, TCL_OK, "3"},
        {{"wireframe"}, TCL_OK, "3"},
        {{"hide"}, TCL_OK, ""},
        {{"list"}, TCL_OK, "hide show info reload delete wireframe list"},
        {{"bogus"}, TCL_ERROR,
         "Unrecognized command sent to .Posable.Object.thing: bogus\nUse 'list' to list valid commands."},
    };
    for (const Case& c : cases) {
        // Clears the previous answer; otherwise the empty result expected of "hide" could be
        // compared with leftover text.
        Tcl_ResetResult(interp);
        EXPECT_EQ(Say(o, c.words, interp), c.code) << c.words[0];
        EXPECT_STREQ(Tcl_GetStringResult(interp), c.result) << c.words[0];
    }
    EXPECT_FALSE(o.IsVisible());
    Say(o, {"show"}, interp);
    EXPECT_TRUE(o.IsVisible());
    // Deleting only marks the object, so it can still be renamed below.
    Say(o, {"delete"}, interp);
    EXPECT_TRUE(o.IsMarkedForDeletion());
    // Renaming renames the node.
    o.SetName("re.named");
    // Dots separate the parts of an address, so the one inside the name becomes an underscore and
    // the name remains a single part.
    EXPECT_STREQ(o.GetPosableState()->GetAddress()->FullName(), ".Posable.Object.re_named");
    Tcl_DeleteInterp(interp);
}

TEST(Object, GeoRefOriginPlacesCurrentAndHome) {
    KeywordObject o;
    double g[3] = {100, 200, 300};
    o.SetGeoRef(g);
    // With the origin at the object's own reference point, its position is zero.
    o.SetGeoRefOrigin(g);
    const float* p = o.GetPosableState()->GetPosition(PoseCurrentPosition);
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    double origin[3] = {50, 250, 0};
    // The position is the reference point minus the origin: 100 - 50 = 50, 200 - 250 = -50 and 300
    // - 0 = 300.
    o.SetGeoRefOrigin(origin);
    p = o.GetPosableState()->GetPosition(PoseCurrentPosition);
    EXPECT_FLOAT_EQ(p[0], 50.0f);
    EXPECT_FLOAT_EQ(p[1], -50.0f);
    EXPECT_FLOAT_EQ(p[2], 300.0f);
    // The home position must move along with the current one, or going home would return the
    // object to a place worked out from the old origin.
    const float* h = o.GetPosableState()->GetPosition(PoseHome | PosePosition);
    EXPECT_FLOAT_EQ(h[0], 50.0f);
    double wb[6];
    // The maxima match the position worked out above, but y comes before x: wb[0] belongs with
    // p[1], and wb[2] with p[0].
    o.GetWorldBounds(wb);
    EXPECT_DOUBLE_EQ(wb[0], -50.0);  // y maximum
    EXPECT_DOUBLE_EQ(wb[2], 50.0);   // x maximum
    EXPECT_DOUBLE_EQ(wb[4], 300.0);  // z maximum
}
