// Pose-state wrappers on data points and data lines: placing by index
// (linear, cubic spline, "end"), the bounds notice, moving a record by
// moving its wrapper, the index commands and what a recording keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "SceneFixture.h"
#include "TellScript.h"
#include "TestFiles.h"
#include "core/InputMediator.h"
#include "core/InteractionEvent.h"
#include "core/Interactor.h"
#include "core/Recorder.h"
#include "core/TclHost.h"
#include "geodata/DataLines.h"
#include "geodata/DataPoints.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "pose/PathAnimator.h"
#include "pose/PosableStateWrapper.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/HackInteractor.h"

namespace {

// Collects the bounds notices as script words. A notice that does not consist of two words is kept
// as "?", so that a comparison with the expected text fails instead of reading past the list.
class BoundsLog : public Interactor {
public:
    int HandleEvent(uint32_t code, InteractionEvent* event) override {
        if (code == EventCode::InterpolationBounds() && event) {
            std::vector<std::string> words = HackInteractor::EventWords(code, event);
            notices.push_back(words.size() == 2 ? words[0] + " " + words[1] : "?");
        }
        // Passes the event on, so listening does not keep it from others.
        return 0;
    }
    std::vector<std::string> notices;
};

// Supplies a track of three records at x = 0, 10 and 20, so that an index i lies at x = 10 i,
// which the expected numbers below build on. Wrappers made through Wrapper() belong to the
// fixture.
class WrapperTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        points = Loaded<DataPoints>("track3.gdp",
                                    "BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nXYZ\nCOLOR CONSTANT CODE W\n"
                                    "LOCAL_ORIGIN 0 0 0\n0 0 0\n10 0 0\n20 0 0\n");
        UserEventMediator().Add(&bounds, 0);
    }
    // The log is a member of the fixture, so it leaves the mediator before it goes. The wrappers
    // are deleted before the track they may be attached to, and both before the base fixture is
    // torn down.
    void TearDown() override {
        UserEventMediator().Remove(&bounds, 0);
        for (TranslatableWrapper* w : wrappers) delete w;
        delete points;
        SceneFixture::TearDown();
    }
    // Writes the text to a scratch file and reads it back through the object's own reader, holding
    // back what the reader prints. The caller owns the object, even when the read failed. Scripts
    // find it by its file name with the dot as an underscore: track3.gdp becomes
    // Object.track3_gdp.
    template <class T>
    T* Loaded(const std::string& name, const std::string& text) {
        const std::string path = WriteFile(scratch.PathOf(name), text);
        T* object = new T();
        object->SetFilePath(path.c_str());
        testing::internal::CaptureStdout();
        const int r = object->Read();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, 0);
        return object;
    }
    TranslatableWrapper* Wrapper(const char* name) {
        TranslatableWrapper* w = new TranslatableWrapper(nullptr, nullptr);
        // Address and group together make the wrapper known to scripts, as .Posable.rider for
        // "rider".
        w->SetAddress(name, false);
        PosableGroup()->AddChild(w->GetAddress());
        wrappers.push_back(w);
        return w;
    }
    int Tell(TellableInterface& t, const std::string& script) {
        return TellScript(t, interp, script);
    }
    std::string Result() { return Tcl_GetStringResult(interp); }
    float X(PosableStateBase* s) { return s->GetPosition(PoseCurrentPosition)[0]; }

    DataPoints* points = nullptr;
    BoundsLog bounds;
    std::vector<TranslatableWrapper*> wrappers;
    ScratchDir scratch;
};

TEST_F(WrapperTest, LinearSplineAndEnd) {
    TranslatableWrapper* w = Wrapper("rider");
    ASSERT_EQ(Tell(*w, "attachTo Object.track3_gdp"), TCL_OK) << Result();
    EXPECT_EQ(w->GetSupport(), static_cast<PosableWrapperSupport*>(points));
    ASSERT_EQ(Tell(*w, "index set 1.5 as Float"), TCL_OK) << Result();
    // Halfway between records 1 and 2: 10 + 0.5 x 10 = 15.
    EXPECT_FLOAT_EQ(X(w), 15.0f);
    Tell(*w, "index set 2");  // keeps the entry's type, Float
    EXPECT_FLOAT_EQ(X(w), 20.0f);
    Tell(*w, "index set 2.5");
    EXPECT_FLOAT_EQ(X(w), 20.0f);
    // One notice only, from 2.5: index 2 is the last record and still within bounds.
    EXPECT_EQ(bounds.notices, (std::vector<std::string>{"interpolationBounds .Posable.rider"}));

    // The word is resolved when it is set: the entry becomes the Integer 2, and "end" itself is
    // not kept.
    Tell(*w, "index set end as String");
    EXPECT_EQ(Tell(*w, "index get type"), TCL_OK);
    EXPECT_EQ(Result(), "Integer");
    Tell(*w, "index get");
    EXPECT_EQ(Result(), "2");
    EXPECT_FLOAT_EQ(X(w), 20.0f);

    // A spline through 0, 10, 20 with flat ends: slow near the records,
    // so a quarter of the way it lags the straight line.
    Tell(*w, "index dimensions 2");
    // Entry 0 says where along the records the wrapper is, entry 1 how places between them are
    // computed.
    Tell(*w, "index 1 set cubic_spline as String");
    Tell(*w, "index 0 set 0.25 as Float");
    EXPECT_LT(X(w), 2.5f);
    EXPECT_GT(X(w), 0.0f);
    // Changing the method alone places the wrapper again, now at 0.25 x 10.
    Tell(*w, "index 1 set linear as String");
    EXPECT_FLOAT_EQ(X(w), 2.5f);

    // The data object's position is the base of every placement.
    points->GetPosableState()->SetPosition(100.0f, 0.0f, 0.0f, PoseCurrentPosition);
    Tell(*w, "index 0 set 1 as Integer");
    // The object's 100 plus record 1's 10.
    EXPECT_FLOAT_EQ(X(w), 110.0f);
}

TEST_F(WrapperTest, MovingAWrapperMovesItsRecord) {
    TranslatableWrapper* a = Wrapper("a");
    TranslatableWrapper* b = Wrapper("b");
    Tell(*a, "attachTo .Posable.Object.track3_gdp");
    Tell(*b, "attachTo .Posable.Object.track3_gdp");
    Tell(*a, "index set 1");
    Tell(*b, "index set 0.5 as Float");
    EXPECT_FLOAT_EQ(X(b), 5.0f);
    PoseInfo info;
    info.position[0] = 12.0f;
    // The wrapper stands exactly on record 1, so the record takes its new x. The other wrapper,
    // halfway from record 0, follows to 0.5 x (0 + 12) = 6.
    a->setPoseInfo(info, PoseCurrent | PoseX);
    EXPECT_FLOAT_EQ(points->Position(1)[0], 12.0f);
    EXPECT_FLOAT_EQ(X(b), 6.0f);
    EXPECT_TRUE(bounds.notices.empty());

    // Between records no record moves and nothing follows.
    Tell(*a, "index set 1.5 as Float");
    info.position[0] = 40.0f;
    a->setPoseInfo(info, PoseCurrent | PoseX);
    EXPECT_FLOAT_EQ(points->Position(1)[0], 12.0f);
    EXPECT_FLOAT_EQ(points->Position(2)[0], 20.0f);
    EXPECT_FLOAT_EQ(X(b), 6.0f);

    // Detached, a wrapper moves alone.
    Tell(*b, "index set 2 as Integer");
    EXPECT_EQ(Tell(*b, "detachFrom Object.track3_gdp"), TCL_OK);
    info.position[0] = 33.0f;
    b->setPoseInfo(info, PoseCurrent | PoseX);
    EXPECT_FLOAT_EQ(points->Position(2)[0], 20.0f);
}

TEST_F(WrapperTest, LinesAreChannelsAndSupportsMayGo) {
    DataLines* lines = Loaded<DataLines>("two.gdl",
                                         "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nCOLOR CONSTANT CODE W\n"
                                         "SIZE CONSTANT 1\nLOCAL_ORIGIN 0 0 0\n"
                                         "NEW 2\n0 0 0\n0 10 0\nNEW 3\n5 0 0\n5 0 10\n5 0 30\n");
    TranslatableWrapper* w = Wrapper("onLine");
    // A wrapper starts with one entry, so the limit must be raised before entry 2, which picks the
    // line, can be set. It may be set before there is any support.
    Tell(*w, "index dimensions 3");
    Tell(*w, "index 2 set 1 as Integer");
    Tell(*w, "attachTo Object.two_gdl");
    Tell(*w, "index 0 set 1.5 as Float");
    EXPECT_FLOAT_EQ(w->GetPosition(PoseCurrentPosition)[2], 20.0f);
    Tell(*w, "index 2 set 7");  // no such line
    EXPECT_EQ(bounds.notices.size(), 1u);
    delete lines;  // the wrapper forgets its support
    EXPECT_EQ(w->GetSupport(), nullptr);
    // Without a support the index is still accepted.
    EXPECT_EQ(Tell(*w, "index 0 set 1"), TCL_OK);
}

// The rows run in order on one wrapper and build on each other: the limit still reads 1 because 0
// was refused, and "index get" answers 0 because the text abc set before it is no number.
TEST_F(WrapperTest, IndexCommandsAndTheirMessages) {
    TranslatableWrapper* w = Wrapper("words");
    const struct {
        const char* command;
        int code;
        const char* result;
    } cases[] = {
        {"index 3 get", TCL_ERROR, "Invalid index.  Use \"index dimensions\" to get or set the current limit."},
        {"index dimensions 0", TCL_ERROR, "Number of dimensions must be at least 1.\n"},
        {"index dimensions", TCL_OK, "1"},
        {"index set abc", TCL_OK, ""},
        {"index get", TCL_OK, "0"},
        {"index set 4 as Double", TCL_ERROR, "Unsupported index type.  Should be one of:\nString\nFloat\nInteger\n"},
        {"index set 4 by Integer", TCL_ERROR,
         "incorrect usage.  Should be one of:\nindex [<dimension>] set <value> [as <type>]\n"
         "index [<dimension>] get [type]\nindex dimensions [<numDimensions>]\n"},
        {"index", TCL_ERROR,
         "incorrect usage.  Should be one of:\nindex [<dimension>] set <value> [as <type>]\n"
         "index [<dimension>] get [type]\nindex dimensions [<numDimensions>]\n"},
        {"attachTo", TCL_ERROR, "usage: attachTo <posable>"},
        {"attachTo nowhere", TCL_ERROR, "Invalid posable: nowhere"},
        {"attachTo words", TCL_ERROR, "words does not support wrapper attachment/detachment."},
        {"list", TCL_OK, "attachTo detachFrom index continuousChange list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Clears the last row's message, so that an expected empty result is not compared with old
        // text.
        Tcl_ResetResult(interp);
        EXPECT_EQ(Tell(*w, c.command), c.code);
        EXPECT_EQ(Result(), c.result);
    }
}

TEST_F(WrapperTest, RecordedIndexLinesAreListWords) {
    TranslatableWrapper* w = Wrapper("rec");
    Tell(*w, "attachTo Object.track3_gdp");
    Recorder::Instance().LinkVariables(interp);
    const std::string file = scratch.PathOf("session.tcl");
    ASSERT_EQ(Recorder::Instance().Record(file.c_str()), 0);
    // Index 4 lies past the last record, and is recorded as given all the same.
    Tell(*w, "index set 4 as Integer");
    // The braces must survive in the recording: without them, playing the line back would split
    // the value and run [b] as a command.
    Tell(*w, "index set {a [b]} as String");
    Tell(*w, "index set end as String");
    Recorder::Instance().Stop();
    // The recorder is shared by the whole process, so it must not keep this test's interpreter.
    Recorder::Instance().SetInterp(nullptr);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    const std::string s = text.str();
    EXPECT_NE(s.find("kv tellObject .Posable.rec index 0 set 4 as Integer\n"), std::string::npos) << s;
    EXPECT_NE(s.find("kv tellObject .Posable.rec index 0 set {a [b]} as String\n"), std::string::npos) << s;
    // The recording holds the resolved index 2, not the word "end".
    EXPECT_NE(s.find("kv tellObject .Posable.rec index 0 set 2 as Integer\n"), std::string::npos) << s;
    // Placements are not recorded as pose lines.
    EXPECT_EQ(s.find("kv posable set"), std::string::npos) << s;
}

}  // namespace

// A path animator whose operand 0 is a wrapper steps the wrapper's index by
// its speed each tick and carries its resultant, and whatever is coupled to
// that, along the data.
TEST_F(WrapperTest, PathAnimatorStepsItsWrapperAlongTheTrack) {
    TranslatableWrapper* w = Wrapper("pathRider");
    ASSERT_EQ(Tell(*w, "attachTo Object.track3_gdp"), TCL_OK) << Result();
    Tell(*w, "index set 0.9 as Float");
    // Declared before the animator, so that it is still alive when the animator is destroyed.
    ObjectPoseState follower(nullptr, "pathFollower", OrientationEuler);
    PathAnimator path(nullptr, true, &follower, nullptr);
    path.SetOperand(w, 0);
    ASSERT_EQ(Tell(path, "speed 0.1"), TCL_OK) << Result();
    ASSERT_EQ(Tell(path, "effect xyz"), TCL_OK) << Result();
    path.HandleEvent(IdleTick, nullptr);
    // One tick adds the speed to the index: 0.9 + 0.1 = 1.0, which is record 1 at x = 10.
    EXPECT_FLOAT_EQ(w->GetIndexFloat(0), 1.0f);
    EXPECT_FLOAT_EQ(X(w), 10.0f);
    EXPECT_FLOAT_EQ(follower.GetPosition(PoseCurrentPosition)[0], 10.0f);
    for (int i = 0; i < 5; ++i) path.HandleEvent(IdleTick, nullptr);
    // Five more ticks reach index 1.5, so x = 15. The tolerance allows for the rounding that
    // adding 0.1 repeatedly builds up.
    EXPECT_NEAR(X(w), 15.0f, 1e-4);
    EXPECT_NEAR(follower.GetPosition(PoseCurrentPosition)[0], 15.0f, 1e-4);
    // Lets go of the follower while both objects still exist.
    path.SetResultant(nullptr);
}
