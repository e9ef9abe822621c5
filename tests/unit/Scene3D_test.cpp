// The scene: frame governor and idle interval with a test clock, loading,
// placing and deleting objects through the scene with a logging
// user-interface script, and the object-type registry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/DrawContext.h"
#include "core/HeapRetention.h"
#include "core/Messages.h"
#include "core/RecorderQuery.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "scene/FrameGovernor.h"
#include "scene/Object.h"
#include "scene/ObjectTypeRegistry.h"
#include "pose/PosableStateBase.h"
#include "pose/PoseState.h"
#include "scene/SampleObject.h"
#include "scene/Scene3D.h"
#include "textures/Clut.h"
#include "GlTestContext.h"
#include "SceneFixture.h"
#include "TestFiles.h"

namespace {


class TestClock : public FrameClock {
public:
    double interval = 0.0;
    std::vector<int> sleeps;
    int laps = 0;
    void Finish() override {}
    double Tick() override { return interval; }
    void Lap() override { ++laps; }
    void Sleep(int ms) override { sleeps.push_back(ms); }
};

// A plain object for scene tests: the shared keyword loop, no drawing.
class PlainObject : public Object {
public:
    explicit PlainObject(bool withState = true) : Object(withState, 0) {}
    const ObjectTypeRecord* GetTypeRecord() override { return &record; }
    void DrawInteractive(float, const DrawContext&) override { ++drawn; }
    bool DrawProgressive(int, const DrawContext&) override { return true; }
    static ObjectTypeRecord record;
    int drawn = 0;
};
ObjectTypeRecord PlainObject::record = {"PlainObject", "plain", nullptr, "{{Hide} hide }"};

// A Tcl interpreter standing in for the user-interface script: every
// procedure the scene calls appends what it heard to ::log (in place of the
// quiet stand-ins).
class ScriptFixture : public SceneFixture {
protected:
    void BeforeScene() override {
        Tcl_Eval(interp,
                 "set ::log {}\n"
                 "proc addobj {entry} { lappend ::log [list addobj $entry] }\n"
                 "proc removeobj {id} { lappend ::log [list removeobj $id] }\n"
                 "proc addtexture {entry} { lappend ::log [list addtexture $entry] }\n"
                 "proc clearObjectInfo {} { lappend ::log clear }\n"
                 "proc appendObjectInfo {text} { append ::info $text }\n"
                 "proc addOption {args} { lappend ::log [list addOption [lindex $args 0]] }\n"
                 "proc bgerror {m} { lappend ::log [list bgerror $m] }\n");
    }
    void SetUp() override {
        SceneFixture::SetUp();
        scene->Governor().SetClock(&clock);
    }
    void TearDown() override {
        scene->RemoveObjects(nullptr, false);
        for (Object* o = FirstObject(); o; o = FirstObject()) {
            o->MarkForDeletion();
            scene->PurgeMarked(false);
        }
        SceneFixture::TearDown();
    }
    Object* FirstObject() { return scene->Head() ? scene->Head()->object : nullptr; }
    std::string Log() { return Tcl_GetVar(interp, "::log", TCL_GLOBAL_ONLY); }
    void ClearLog() { Tcl_SetVar(interp, "::log", "", TCL_GLOBAL_ONLY); }
    // One frame tick as the idle pass sends it, with the interpreter as datum.
    void Tick(bool withInterp = true) {
        InteractionEvent e(FrameTick);
        e.datum1 = withInterp ? reinterpret_cast<intptr_t>(interp) : 0;
        scene->HandleEvent(FrameTick, &e);
    }
    void BeginIdlePass() {
        InteractionEvent e(::IdlePassBegin);
        scene->HandleEvent(::IdlePassBegin, &e);
    }
    int Say(Object* o, const char* word) {
        const char* words[1] = {word};
        return o->TellStrings(1, words, interp);
    }
    static const float* Position(Object* o) {
        return o->GetPosableState()->GetPosition(PoseCurrentPosition);
    }

    TestClock clock;
};

}  // namespace

// Starting each time from 0.5: the factor and the padding sleep per frame time.
TEST(FrameGovernor, InteractivityFactorFollowsFrameTime) {
    struct Case {
        int ms;
        float factor;
        int sleep;
    } cases[] = {{5, 0.494f, 25}, {15, 0.499f, 15}, {25, 0.5f, 5}, {30, 0.5f, 0},
                 {35, 0.5f, 0},   {40, 0.5f, 0},    {45, 0.501f, 0}, {60, 0.75f, 0},
                 {100, 1.25f, 0}};
    for (const Case& c : cases) {
        float f = 0.5f;
        int sleep = FrameGovernor::AdjustInteractivity(c.ms, f);
        EXPECT_NEAR(f, c.factor, 1e-6) << c.ms << " ms";
        EXPECT_EQ(sleep, c.sleep) << c.ms << " ms";
    }
    // A factor that fell to 0.05 is first raised to 0.1 on a slow frame.
    float f = 0.05f;
    FrameGovernor::AdjustInteractivity(60, f);
    EXPECT_NEAR(f, 60 * 0.1 * 0.025, 1e-6);
    // Above 0.93 slow frames only creep upwards.
    f = 0.95f;
    FrameGovernor::AdjustInteractivity(80, f);
    EXPECT_NEAR(f, 0.951f, 1e-6);
}

TEST(FrameGovernor, IdleIntervalMovesGradually) {
    int previous = 30;
    const int rising[] = {39, 50, 65, 84, 109, 141, 183, 237, 250, 250};
    for (int expected : rising) {
        previous = FrameGovernor::NextIdleInterval(300, previous);
        EXPECT_EQ(previous, expected);
    }
    // Fast frames bring it down by a quarter a step, never below 30.
    const int falling[] = {187, 140, 105, 78, 58, 43, 32, 30, 30};
    for (int expected : falling) {
        previous = FrameGovernor::NextIdleInterval(5, previous);
        EXPECT_EQ(previous, expected);
    }
}

TEST_F(ScriptFixture, IdleIntervalFollowsFrameTimeUnlessRecorderBusy) {
    FrameGovernor::ResetIdleInterval();
    scene->AddObject(new PlainObject(), nullptr);
    clock.interval = 0.300;
    scene->DrawObjects(DrawContext());
    Tick();
    EXPECT_EQ(FrameMilliseconds, 300);
    EXPECT_EQ(FrameGovernor::IdleInterval(), 39);
    EXPECT_EQ(FrameGovernor::IdleInterval(), 50);
    RecorderQuery::Busy = [] { return true; };
    EXPECT_EQ(FrameGovernor::IdleInterval(), 40);
    RecorderQuery::Busy = [] { return false; };
    EXPECT_EQ(FrameGovernor::IdleInterval(), 65);
    RecorderQuery::Busy = nullptr;
    FrameGovernor::ResetIdleInterval();
}

TEST_F(ScriptFixture, FrameTickPadsShortFramesAndSteersTheFactor) {
    scene->AddObject(new PlainObject(), nullptr);
    struct Case {
        double seconds;
        float factor;
        int sleeps;
        int frameMs;
    } cases[] = {{0.005, 0.494f, 1, 30}, {0.025, 0.5f, 1, 30}, {0.035, 0.5f, 0, 35},
                 {0.060, 0.75f, 0, 60}};
    for (const Case& c : cases) {
        scene->Governor().SetFactor(0.5f);
        clock.sleeps.clear();
        clock.laps = 0;
        clock.interval = c.seconds;
        BeginIdlePass();
        scene->DrawObjects(DrawContext());
        Tick();
        EXPECT_NEAR(scene->Governor().Factor(), c.factor, 1e-6) << c.seconds;
        EXPECT_EQ(static_cast<int>(clock.sleeps.size()), c.sleeps) << c.seconds;
        EXPECT_EQ(clock.laps, c.sleeps) << c.seconds;
        EXPECT_EQ(FrameMilliseconds, c.frameMs) << c.seconds;
    }
    // Without an interactive pass since the idle pass began, nothing changes.
    scene->Governor().SetFactor(0.5f);
    clock.sleeps.clear();
    clock.interval = 0.005;
    BeginIdlePass();
    Tick();
    EXPECT_FLOAT_EQ(scene->Governor().Factor(), 0.5f);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(ScriptFixture, InteractivePassClampsTheFactor) {
    auto* o = new PlainObject();
    scene->AddObject(o, nullptr);
    scene->Governor().SetFactor(3.0f);
    scene->DrawObjects(DrawContext());
    EXPECT_FLOAT_EQ(scene->Governor().Factor(), 1.0f);
    scene->Governor().SetFactor(0.0f);
    scene->DrawObjects(DrawContext());
    EXPECT_FLOAT_EQ(scene->Governor().Factor(), 0.001f);
    o->Hide();
    scene->DrawObjects(DrawContext());
    EXPECT_EQ(o->drawn, 2);
}

TEST_F(ScriptFixture, FirstObjectFixesTheOriginAndOthersStandRelativeToIt) {
    Object* first = scene->LoadObject(DataFile("scene/first.sample").c_str(), interp, nullptr);
    ASSERT_NE(first, nullptr);
    double g[3];
    first->GetGeoRef(g);
    EXPECT_DOUBLE_EQ(g[0], 1000.5);
    EXPECT_DOUBLE_EQ(g[1], 2000.25);
    EXPECT_DOUBLE_EQ(g[2], -3.0);
    EXPECT_DOUBLE_EQ(scene->GetOrigin()[0], 1000.5);
    EXPECT_FLOAT_EQ(Position(first)[0], 0.0f);
    EXPECT_FLOAT_EQ(Position(first)[1], 0.0f);
    EXPECT_FLOAT_EQ(Position(first)[2], 0.0f);

    // A "BEGIN" line is simply the skipped title of a sample file.
    Object* east = scene->LoadObject(DataFile("scene/east.sample").c_str(), interp, "eastern");
    ASSERT_NE(east, nullptr);
    EXPECT_FLOAT_EQ(Position(east)[0], 100.0f);
    EXPECT_FLOAT_EQ(Position(east)[1], 0.0f);
    EXPECT_STREQ(east->GetName(), "eastern");
    EXPECT_STREQ(east->GetPosableState()->GetAddress()->FullName(), ".Posable.Object.eastern");

    std::string expected = "{addobj {" + std::to_string(first->GetId()) +
                           " - first_sample}} {addobj {" + std::to_string(east->GetId()) +
                           " - eastern}}";
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(scene->ObjectCount(), 2);
    EXPECT_EQ(scene->GetObject(east->GetId()), east);
}

TEST_F(ScriptFixture, MarkedObjectsLeaveOnATickWithoutProgressivePass) {
    Object* a = scene->LoadObject(DataFile("scene/first.sample").c_str(), interp, nullptr);
    Object* b = scene->LoadObject(DataFile("scene/east.sample").c_str(), interp, nullptr);
    ASSERT_TRUE(a && b);
    int bId = b->GetId();
    ClearLog();

    ASSERT_EQ(Say(b, "delete"), TCL_OK);
    BeginIdlePass();
    EXPECT_TRUE(scene->DrawObjectsProgressive(2, DrawContext()));
    Tick();
    EXPECT_EQ(scene->ObjectCount(), 2) << "kept while refinement runs";
    EXPECT_EQ(Log(), "");

    BeginIdlePass();
    Tick();
    EXPECT_EQ(scene->ObjectCount(), 1);
    EXPECT_EQ(scene->GetObject(bId), nullptr);
    EXPECT_EQ(Log(), "{removeobj " + std::to_string(bId) + "}");

    // Without the interpreter in the tick the script hears nothing.
    ClearLog();
    a->MarkForDeletion();
    BeginIdlePass();
    Tick(false);
    EXPECT_TRUE(scene->IsEmpty());
    EXPECT_EQ(Log(), "");

    // The scene became empty: the next object fixes the origin anew.
    Object* c = scene->LoadObject(DataFile("scene/east.sample").c_str(), interp, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(scene->GetOrigin()[0], 1100.5);
    EXPECT_FLOAT_EQ(Position(c)[0], 0.0f);
}

// Composites loaded through the scene keep the pose they derived from their
// operands while loading (the scene's placement by GeoRef would put them at
// the origin), and an averaging overview starts hidden; an ordinary object
// loaded after them is still placed by its GeoRef.
TEST_F(ScriptFixture, CompositesKeepThePoseTheyDeriveWhileLoading) {
    ObjectPoseState a(nullptr, "sceneOpA"), b(nullptr, "sceneOpB");
    PosableGroup()->AddChild(a.GetAddress());
    PosableGroup()->AddChild(b.GetAddress());
    b.SetPosition(20, 0, 0, PoseCurrentPosition);
    ScratchDir dir;
    struct Case {
        const char* file;
        const char* text;
        float x, scale;
        bool visible;
    } cases[] = {
        {"pair.proximity", "BEGIN PROXIMITY_HIGHLIGHTER 1.0\nN_RECORDS 2\nLOCAL_ORIGIN 0 0 0\nsceneOpA\nsceneOpB\n",
         10, 50, true},
        {"box.avov", "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nTRACKING TS\nLOCAL_ORIGIN 0 0 0\nsceneOpA\nsceneOpB\n",
         10, 50, false},
        {"mean.avov",
         "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nTRACKING T\nAVERAGE MEAN\nLOCAL_ORIGIN 0 0 0\nsceneOpA\nsceneOpB\n",
         10, 1, false},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        Object* o = scene->LoadObject(dir.Write(c.file, c.text).c_str(), interp, nullptr);
        ASSERT_NE(o, nullptr) << c.file;
        EXPECT_FLOAT_EQ(Position(o)[0], c.x) << c.file;
        EXPECT_FLOAT_EQ(o->GetPosableState()->GetScale(PoseCurrentScale), c.scale) << c.file;
        EXPECT_EQ(o->IsVisible(), c.visible) << c.file;
    }
    Object* east = scene->LoadObject(DataFile("scene/east.sample").c_str(), interp, nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(east, nullptr);
    EXPECT_FLOAT_EQ(Position(east)[0], 1100.5f);
}

TEST_F(ScriptFixture, FollowRequestsOfDeletedObjectsOpenNothing) {
    static int opened;
    opened = 0;
    auto saved = FollowWindowQueue::OpenFollowingSubWindow;
    FollowWindowQueue::OpenFollowingSubWindow = [](TclHost*, Object*) {
        ++opened;
        return std::string();
    };
    // The scene only hands the window on; the hook above never uses it.
    TclHost* window = reinterpret_cast<TclHost*>(&opened);
    Object* a = scene->LoadObject(DataFile("scene/first.sample").c_str(), interp, nullptr);
    Object* b = scene->LoadObject(DataFile("scene/east.sample").c_str(), interp, nullptr);
    ASSERT_TRUE(a && b);
    scene->FollowWindows().Queue(a, window);
    BeginIdlePass();
    EXPECT_EQ(opened, 1);
    // Marked before the idle pass: no window follows it.
    scene->FollowWindows().Queue(b, window);
    b->MarkForDeletion();
    BeginIdlePass();
    EXPECT_EQ(opened, 1);
    // Deleted at a tick before the idle pass: its request goes with it.
    scene->FollowWindows().Queue(a, window);
    a->MarkForDeletion();
    Tick();
    EXPECT_TRUE(scene->IsEmpty());
    BeginIdlePass();
    EXPECT_EQ(opened, 1);
    FollowWindowQueue::OpenFollowingSubWindow = saved;
}

// A window opened to follow an object closes when the object leaves the
// scene (Clear Scene, delete, reload), once each; the windows of others
// stay.
TEST_F(ScriptFixture, FollowingWindowsCloseWithTheirObjects) {
    static std::vector<std::string> closed;
    static int made;
    closed.clear();
    made = 0;
    auto savedOpen = FollowWindowQueue::OpenFollowingSubWindow;
    auto savedClose = FollowWindowQueue::CloseFollowingSubWindow;
    FollowWindowQueue::OpenFollowingSubWindow = [](TclHost*, Object*) { return "sub" + std::to_string(made++); };
    FollowWindowQueue::CloseFollowingSubWindow = [](const std::string& ident) { closed.push_back(ident); };
    Object* a = scene->LoadObject(DataFile("scene/first.sample").c_str(), interp, nullptr);
    Object* b = scene->LoadObject(DataFile("scene/east.sample").c_str(), interp, nullptr);
    ASSERT_TRUE(a && b);
    scene->FollowWindows().Queue(a, nullptr);
    scene->FollowWindows().Queue(b, nullptr);
    BeginIdlePass();
    ASSERT_EQ(made, 2);  // b's is opened first: newest first
    EXPECT_TRUE(closed.empty());
    // Deletion goes at the tick: b's window closes, a's stays.
    b->MarkForDeletion();
    EXPECT_TRUE(closed.empty()) << "a marked object is still there";
    Tick();
    EXPECT_EQ(closed, std::vector<std::string>{"sub0"});
    // Clearing the scene takes the rest.
    a->MarkForDeletion();
    Tick();
    EXPECT_EQ(closed, (std::vector<std::string>{"sub0", "sub1"}));
    EXPECT_TRUE(scene->IsEmpty());
    BeginIdlePass();
    EXPECT_EQ(closed.size(), 2u) << "closed once each";
    FollowWindowQueue::OpenFollowingSubWindow = savedOpen;
    FollowWindowQueue::CloseFollowingSubWindow = savedClose;
}

TEST_F(ScriptFixture, LoadObjectRefusesUnknownExtensions) {
    ScratchDir dir;
    struct Case {
        const char* name;
    } cases[] = {{"terrain.GUTM"}, {"noextension"}, {"terrain.gutm.unknown"}};
    for (const Case& c : cases) {
        const std::string file = dir.Write(c.name, "a b c\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene->LoadObject(file.c_str(), interp, nullptr), nullptr) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "No object loaded!\n") << c.name;
    }
    // A dot in a folder's name gives a file inside no extension: a grid GDAL
    // reads, named without one, is refused as it is in a plain folder.
    ASSERT_EQ(0, mkdir(dir.PathOf("survey.d").c_str(), 0700));
    const std::string grid = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 10\n1 2\n3 4\n";
    for (const std::string name : {"survey.d/noext", "noext"}) {
        const std::string file = dir.Write(name, grid);
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene->LoadObject(file.c_str(), interp, nullptr), nullptr) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "No object loaded!\n") << name;
    }
    // A file that is not there is called missing, whatever its kind (a name
    // ending in '.' would select Hugin, the first record of an empty type).
    for (const char* missing : {"/nonexistent/x.sample", "/nonexistent/x.GUTM", "/nonexistent/hugin."}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene->LoadObject(missing, interp, nullptr), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(missing) + ": No such file\n");
    }
    EXPECT_TRUE(scene->IsEmpty());
    EXPECT_EQ(Log(), "");
    Messages::TakeUnclaimed();
}

TEST_F(ScriptFixture, NewObjectByClassOrByDottedType) {
    Object* a = scene->NewObject("SampleObject", interp, "made", 10, 20, 30);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), "made");
    EXPECT_DOUBLE_EQ(scene->GetOrigin()[1], 20.0);
    Object* b = scene->NewObject(".sample", interp, "dotted", 15, 20, 30);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(Position(b)[0], 5.0f);
    EXPECT_EQ(b->GetExtension(), "sample") << "no file: the type name";
    testing::internal::CaptureStderr();
    EXPECT_EQ(scene->NewObject("sample", interp, "x", 0, 0, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No object created!\n");
}

TEST_F(ScriptFixture, ReloadKeepsIdNameAndPlace) {
    Object* a = scene->LoadObject(DataFile("scene/first.sample").c_str(), interp, nullptr);
    Object* b = scene->LoadObject(DataFile("scene/east.sample").c_str(), interp, "boat");
    ASSERT_TRUE(a && b);
    int id = b->GetId();
    b->Hide();
    ClearLog();
    // The object asks for its own reload: it must survive until the tick.
    ASSERT_EQ(Say(b, "reload"), TCL_OK);
    Object* fresh = scene->GetObject(id);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, b);
    EXPECT_STREQ(fresh->GetName(), "boat");
    EXPECT_FALSE(fresh->IsVisible());
    EXPECT_FLOAT_EQ(Position(fresh)[0], 100.0f);
    EXPECT_EQ(ObjectGroup()->Find("boat"), fresh->GetPosableState()->GetAddress());
    EXPECT_EQ(Log(), "") << "a reload is not an addition";
    EXPECT_EQ(scene->ObjectCount(), 2);
    // The old one goes at the next tick, quietly.
    BeginIdlePass();
    Tick();
    EXPECT_EQ(scene->ObjectCount(), 2);
    EXPECT_EQ(Log(), "");
    // A marked object is not reloaded, neither alone nor with all the others:
    // it still leaves at the next tick.
    fresh->MarkForDeletion();
    EXPECT_EQ(scene->ReloadObject(fresh), 1);
    EXPECT_EQ(scene->ReloadObject(nullptr), 0);
    EXPECT_EQ(scene->GetObject(id), fresh);
    BeginIdlePass();
    Tick();
    EXPECT_EQ(scene->GetObject(id), nullptr);
    EXPECT_EQ(scene->ObjectCount(), 1);
}

TEST_F(ScriptFixture, ShowHideAndLookupsOfUnknownIdsDoNothing) {
    scene->ShowObject(12345);
    scene->HideObject(12345);
    EXPECT_EQ(scene->GetObject(12345), nullptr);
    std::string ext;
    EXPECT_FALSE(scene->ObjectExtension(12345, ext));
    Object* a = scene->LoadObject(DataFile("scene/x.y.sample").c_str(), interp, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), "x_y_sample");
    EXPECT_TRUE(scene->ObjectExtension(a->GetId(), ext));
    EXPECT_EQ(ext, "sample");
    scene->HideObject(a->GetId());
    EXPECT_FALSE(a->IsVisible());
    scene->ShowObject(a->GetId());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(scene->Rewind() == false);
    EXPECT_EQ(scene->CurrentObject(), a);
    EXPECT_EQ(scene->NextObject(), nullptr);
}

TEST_F(ScriptFixture, ExplainFillsTheInformationPanel) {
    Object* a = scene->LoadObject(DataFile("scene/first.sample").c_str(), interp, nullptr);
    ASSERT_NE(a, nullptr);
    Tcl_SetVar(interp, "::info", "", TCL_GLOBAL_ONLY);
    ASSERT_EQ(Say(a, "info"), TCL_OK);
    std::string expected = "Type:\tSampleObject\nName:\tfirst_sample\nFile:\t" +
                           DataFile("scene/first.sample") +
                           "\nGeoRef:\t1000.500000, 2000.250000, -3.000000\n"
                           "Texture:<default>\n--------------------\n";
    EXPECT_EQ(Tcl_GetVar(interp, "::info", TCL_GLOBAL_ONLY), expected);
}

TEST_F(ScriptFixture, TclVariablesAreLinked) {
    scene->CreateTclVariables(interp);
    EXPECT_STREQ(Tcl_GetVar(interp, "currentProjection", TCL_GLOBAL_ONLY), "<unknown>");
    EXPECT_STREQ(Tcl_GetVar(interp, "interactivityHint", TCL_GLOBAL_ONLY), "0.5");
    EXPECT_NE(Log().find("{addOption {Interactivity Hint}}"), std::string::npos);
    EXPECT_NE(Tcl_Eval(interp, "set highResMutexHolder 5"), TCL_OK) << "read-only";
    TclHost* w = reinterpret_cast<TclHost*>(0x10);
    EXPECT_TRUE(scene->AcquireHighRes(w));
    EXPECT_STREQ(Tcl_GetVar(interp, "highResMutexHolder", TCL_GLOBAL_ONLY), "16");
    EXPECT_FALSE(scene->AcquireHighRes(reinterpret_cast<TclHost*>(0x20)));
    EXPECT_FALSE(scene->ReleaseHighRes(reinterpret_cast<TclHost*>(0x20)));
    EXPECT_TRUE(scene->ReleaseHighRes(w));
    EXPECT_STREQ(Tcl_GetVar(interp, "highResMutexHolder", TCL_GLOBAL_ONLY), "0");
}

TEST(ObjectTypeRegistry, TableKeepsTheRegistrationOrder) {
    const char* classes[] = {"SampleObject", "ProximityHighlighter", "AveragingOverview",
                             "TextureScreen", "Curtain", "Dtm", "Gutm", "Points", "Triangles",
                             "Tube", "Reson", "xyz_LatLong", "XYZStream", "SwathStream", "Hugin",
                             "Ship", "DataPoints", "DataLines", "DataTriangles", "CoordinateGrid",
                             "Vip", "Vector", "arm", "Aircraft", "RulerPost", "TextureCollection"};
    const char* types[] = {"sample", "proximity", "avov", "screen", "ctn", "dem", "gutm",
                           "point",  "strip",     "tube", "pts",    "asc", "sss", "sws",
                           "",       "",          "gdp",  "gdl",    "gdt", "cga", "vip",
                           "vector", "arm",       "aircraft", "ruler", "img"};
    std::string expectedClasses, expectedTypes;
    int previousIndex = -1;
    for (int i = 0; i < 26; ++i) {
        const ObjectTypeRecord* r = ObjectTypeRegistry::TableRecord(classes[i]);
        ASSERT_NE(r, nullptr) << classes[i];
        EXPECT_STREQ(r->typeName, types[i]);
        if (!r->factory) continue;
        // Registered records keep the table's order.
        int index = -1;
        for (int k = 0; k < ObjectTypeRegistry::Count(); ++k)
            if (ObjectTypeRegistry::At(k) == r) index = k;
        EXPECT_GT(index, previousIndex) << classes[i];
        previousIndex = index;
        if (!expectedClasses.empty()) {
            expectedClasses += ' ';
            expectedTypes += ' ';
        }
        expectedClasses += classes[i];
        expectedTypes += *types[i] ? types[i] : "{}";
    }
    EXPECT_EQ(ObjectTypeRegistry::ClassNames().rfind(expectedClasses, 0), 0u);
    EXPECT_EQ(ObjectTypeRegistry::TypeNames().rfind(expectedTypes, 0), 0u);
    EXPECT_STREQ(ObjectTypeRegistry::TableRecord("Gutm")->menuSpec,
                 "{{Hide} hide {Fuse} fuse {Restore holes} restore}");
    EXPECT_EQ(ObjectTypeRegistry::FindByType("GUTM"), nullptr);
    EXPECT_EQ(ObjectTypeRegistry::FindByClass("sample"), nullptr);
    EXPECT_EQ(ObjectTypeRegistry::FindByType("sample"), ObjectTypeRegistry::FindByClass("SampleObject"));
    EXPECT_EQ(ObjectTypeRegistry::At(-1), nullptr);
    EXPECT_EQ(ObjectTypeRegistry::At(ObjectTypeRegistry::Count()), nullptr);
}

namespace {

// A grid-like object with bounds of its own, named by a file of its type.
class BoundedObject : public PlainObject {
public:
    BoundedObject(const char* file, double xMin, double xMax, double yMin, double yMax) {
        SetFilePath(file);
        localBounds[0] = yMax;
        localBounds[1] = yMin;
        localBounds[2] = xMax;
        localBounds[3] = xMin;
    }
    void Fuse(Object* other) override { fusedWith.push_back(other); }
    std::vector<Object*> fusedWith;
};

}  // namespace

TEST_F(ScriptFixture, FuseJoinsOverlappingGridsOnly) {
    auto* a = new BoundedObject("a.gutm", 0, 10, 0, 10);
    auto* b = new BoundedObject("b.gutm", 10, 20, 0, 10);   // touches a
    auto* c = new BoundedObject("c.gutm", 30, 40, 0, 10);   // apart
    auto* d = new BoundedObject("d.plain", 0, 10, 0, 10);   // not a grid
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c),
                      static_cast<Object*>(d)})
        scene->AddObject(o, nullptr);
    testing::internal::CaptureStderr();
    scene->FuseGutms(nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a->fusedWith, std::vector<Object*>{b});
    EXPECT_EQ(b->fusedWith, std::vector<Object*>{a});
    EXPECT_TRUE(c->fusedWith.empty());
    EXPECT_NE(err.find("a.gutm b.gutm"), std::string::npos) << err;
    a->fusedWith.clear();
    b->fusedWith.clear();
    // Only pairs with the given grid.
    testing::internal::CaptureStderr();
    scene->FuseGutms(c);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(a->fusedWith.empty());
    EXPECT_TRUE(b->fusedWith.empty());
}

// The built-in colour table has no file and no name: the list names it for
// what it is, and it stays unnamed (a saved scene makes it anew).
TEST_F(ScriptFixture, TheBuiltInColourTableIsListedByWhatItIs) {
    scene->CreateDefaultClut(interp);
    TextureMap* table = scene->GetTextureAt(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Log(), "{addtexture {" + std::to_string(table->GetSerialId()) + " - (built-in colour table)}}");
    EXPECT_TRUE(table->GetName() == nullptr || *table->GetName() == 0);
    // The scene lists its textures; their owner deletes them.
    EXPECT_EQ(scene->RemoveTexture(table->GetSerialId()), 0);
    delete table;
}

TEST_F(ScriptFixture, TexturesAreListedOnceByName) {
    auto* first = new Clut();
    first->SetName("heights.clut");
    auto* again = new Clut();
    again->SetName("heights.clut");
    EXPECT_EQ(scene->AddTexture(first, nullptr), 0);
    EXPECT_EQ(scene->AddTexture(again, nullptr), 1);
    EXPECT_EQ(Log(), "{addtexture {" + std::to_string(first->GetSerialId()) + " - heights.clut}}");
    EXPECT_EQ(scene->FindTexture("heights.clut"), first);
    EXPECT_EQ(scene->GetTexture(first->GetSerialId()), first);
    EXPECT_EQ(scene->GetTextureAt(0), first);
    EXPECT_EQ(scene->GetTextureAt(1), nullptr);
    // The current texture reaches the objects that follow it.
    Object* o = scene->LoadObject(DataFile("scene/first.sample").c_str(), interp, nullptr);
    ASSERT_NE(o, nullptr);
    scene->SetCurrentTexture(first->GetSerialId());
    EXPECT_EQ(o->GetTexture(), first);
    uint8_t rgba[4];
    o->ColourOfValue(500.0f, rgba);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(scene->RemoveTexture(first->GetSerialId()), 0);
    EXPECT_EQ(scene->RemoveTexture(first->GetSerialId()), 1);
    delete again;
    delete first;
}

namespace {

// This process's resident memory in KiB.
long ResidentKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

}  // namespace

// A picture taken out of the scene is deleted at the start of the next
// drawing pass (its binding may be on the stack when it is taken out, and
// a window's context is current then), and with it its store on the card,
// which is this process's memory under the software renderer; a colour
// table stays, as the colour-table editor may hold it.
TEST_F(ScriptFixture, ARemovedPictureGivesItsStoreBackAtTheNextPass) {
    GlTestContext gl(16);
    if (!gl.Ok()) GTEST_SKIP() << "no display for an OpenGL context";
    // The heap as the viewer keeps it: without it, glibc raises its mmap
    // threshold once a large block is freed (by any test before this one),
    // and the picture's store then comes from the heap, which keeps it when
    // it is freed.
    HeapRetention::Apply();
    ScratchDir dir;
    const std::string path = dir.PathOf("photo.jpg");
    ASSERT_EQ(std::system(("convert -size 2048x2048 -seed 2 plasma:fractal '" + path + "' >/dev/null 2>&1").c_str()), 0);
    testing::internal::CaptureStderr();
    TextureMap* picture = scene->LoadTexture(path.c_str(), interp);
    ASSERT_NE(picture, nullptr);
    picture->Build();
    glFinish();
    Clut* table = new Clut();
    ASSERT_EQ(scene->AddTexture(table, interp), 0);
    testing::internal::GetCapturedStderr();
    const GLuint name = picture->GetTextureName();
    ASSERT_TRUE(glIsTexture(name));
    const long held = ResidentKiB();

    ASSERT_EQ(scene->RemoveTexture(picture->GetSerialId()), 0);
    ASSERT_EQ(scene->RemoveTexture(table->GetSerialId()), 0);
    BeginIdlePass();
    Tick();
    EXPECT_TRUE(glIsTexture(name)) << "kept until the next pass";
    scene->DrawObjects(DrawContext());
    glFinish();
    EXPECT_FALSE(glIsTexture(name));
    // 2048 x 2048 texels and their mipmaps: 21 MiB.  AddressSanitizer
    // keeps freed blocks in its quarantine instead of handing them back, so
    // there only the name's end shows the delete.  The renderer's own
    // threads let go of the store's last references when they finish the
    // frame, which on a loaded machine can come after glFinish returns: the
    // store is looked for for a while.
    long freed = held - ResidentKiB();
#if !defined(__SANITIZE_ADDRESS__)
    for (int i = 0; i < 200 && freed <= 16 * 1024; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        glFinish();
        freed = held - ResidentKiB();
    }
    EXPECT_GT(freed, 16 * 1024) << freed << " KiB";
#else
    (void)freed;
#endif
    EXPECT_EQ(table->GetKind(), TEXTURE_CLUT);  // still there to be asked
    delete table;
}
