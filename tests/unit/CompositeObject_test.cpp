// Composite objects: the proximity state machine and its four events, the
// closest pair and the highlight's place and scale, the averaging
// overview's mean, box and heading, their keyword files (operands, counts,
// warnings, saving and reloading), and operands that die first.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/InputMediator.h"
#include "pose/AddressGroups.h"
#include "scene/AveragingOverview.h"
#include "pose/DottedAddress.h"
#include "pose/PoseState.h"
#include "scene/ProximityHighlighter.h"
#include "pose/RelationshipManager.h"
#include "TestFiles.h"

namespace {

// A pose state named below Posable, as kv posable create makes one.
std::unique_ptr<PosableStateBase> NamedState(const char* name) {
    // A keyword file finds its operands by name, so the state's address has to hang below the
    // Posable group; without AddChild the name proxA in a file would only give a could not find
    // warning. The caller owns the state.
    auto s = std::make_unique<ObjectPoseState>(nullptr, name);
    PosableGroup()->AddChild(s->GetAddress());
    return s;
}

void Place(PosableStateBase& s, float x, float y, float z) { s.SetPosition(x, y, z, PoseCurrentPosition); }

const float* Position(Object& o) { return o.GetPosableState()->GetPosition(PoseCurrentPosition); }
float Scale(Object& o) { return o.GetPosableState()->GetScale(PoseCurrentScale); }

// Keeps the proximity notices that reach the UserEventMediator.
class Heard : public Interactor {
public:
    // Added and removed with the same arguments, so the mediator keeps no pointer to this object
    // once it is gone.
    Heard() { UserEventMediator().Add(this, -1); }
    ~Heard() override { UserEventMediator().Remove(this, -1); }
    int HandleEvent(uint32_t code, InteractionEvent* event) override {
        const char* name = code == EventCode::InProximity()           ? "in"
                           : code == EventCode::InCloseProximity()    ? "close"
                           : code == EventCode::OutOfProximity()      ? "out"
                           : code == EventCode::OutOfCloseProximity() ? "out-of-close"
                                                                      : nullptr;
        if (!name) return 0;
        words.push_back(name);
        data.push_back({event->datum1, event->datum2});
        return 1;
    }
    // Joins the words heard since the last call with spaces and empties the list, so each step is
    // compared with its own events alone. The data pairs are not cleared: they pile up over a
    // whole case and are checked after its last step.
    std::string Take() {
        std::string s;
        for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
        words.clear();
        return s;
    }
    std::vector<std::string> words;
    std::vector<std::pair<intptr_t, intptr_t>> data;
};

struct Read {
    int result;
    std::string err;
};
// GoogleTest allows one capture per stream at a time, so both are closed here before returning.
// The text on standard output is dropped; the text on standard error goes back to the caller for
// exact comparison.
Read ReadObject(Object& o, const std::string& path) {
    EXPECT_EQ(0, o.SetFilePath(path.c_str()));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Read r;
    r.result = o.Read();
    r.err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return r;
}

}  // namespace

TEST(ProximityHighlighter, TheStateMachineAndItsFourEvents) {
    // One move of b along x: the distance set, the events this move alone must raise, and the
    // state left behind, where 0 is apart, 1 is near and 2 is close. With THRESHOLD 10 the pair is
    // near at 10.5 but not at 12, and it is close at 4 and still at 5.2 but not at 6.
    struct Step {
        float apart;
        const char* events;
        int state;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"coming near and going apart",
         {{20, "", 0}, {10.5f, "in", 1}, {4, "close", 2}, {5.2f, "", 2}, {6, "out-of-close", 1}, {12, "out", 0}}},
        {"from close straight to 12", {{20, "", 0}, {4, "close", 2}, {12, "out", 0}}},
        {"beyond 60 times the threshold no pair counts", {{700, "", 0}, {700, "", 0}, {601, "", 0}}},
        // However far in one step, a pair that goes apart is heard going.
        {"from close beyond every distance that counts", {{20, "", 0}, {4, "close", 2}, {700, "out", 0}}},
        {"from near beyond every distance that counts", {{20, "", 0}, {8, "in", 1}, {601, "out", 0}, {4, "close", 2}}},
    };
    for (const Case& c : cases) {
        auto a = NamedState("proxA"), b = NamedState("proxB");
        // Placed before the file is read, so the highlighter first meets the pair at the opening
        // distance. Left at the origin, b would start 0 apart from a.
        Place(*b, c.steps[0].apart, 0, 0);
        ProximityHighlighter p;
        ScratchDir dir;
        ASSERT_EQ(0, ReadObject(p, dir.Write("p.proximity", "BEGIN PROXIMITY_HIGHLIGHTER 1.0\nN_RECORDS 2\n"
                                                           "THRESHOLD 10\nLOCAL_ORIGIN 0 0 0\nproxA\n.Posable.proxB\n"))
                         .result);
        ASSERT_EQ(2, p.OperandCount());
        // Listening starts after the read, so the words hold only what the steps cause.
        Heard heard;
        for (const Step& s : c.steps) {
            Place(*b, s.apart, 0, 0);
            EXPECT_EQ(s.events, heard.Take()) << c.what << " at " << s.apart;
            EXPECT_EQ(s.state, p.ProximityState()) << c.what << " at " << s.apart;
        }
        for (auto& d : heard.data) {
            // The notice carries the operands as integers made from TellableInterface pointers.
            // The cast to that base comes first because, with several bases, its address can
            // differ from that of the state itself. The first operand in the file is datum1.
            EXPECT_EQ(reinterpret_cast<intptr_t>(static_cast<TellableInterface*>(a.get())), d.first);
            EXPECT_EQ(reinterpret_cast<intptr_t>(static_cast<TellableInterface*>(b.get())), d.second);
        }
    }
}

TEST(ProximityHighlighter, TracksTheClosestPairsMidpointAndScale) {
    auto a = NamedState("trkA"), b = NamedState("trkB"), c = NamedState("trkC");
    ProximityHighlighter p;
    Place(*a, 0, 0, 0);
    Place(*b, 100, 0, 0);
    Place(*c, 100, 30, 0);
    p.AddOperand(a.get());
    p.AddOperand(b.get());
    p.AddOperand(c.get());
    // b and c are 30 apart, while a is 100 from b and about 104 from c, so indices 1 and 2 win.
    // Their midpoint is (100, 15), and the scale is 500 over the radius, which is half of 30: 500
    // / 15 = 33.3.
    EXPECT_EQ(1, p.ClosestFirst());
    EXPECT_EQ(2, p.ClosestSecond());
    EXPECT_FLOAT_EQ(100.0f, Position(p)[0]);
    EXPECT_FLOAT_EQ(15.0f, Position(p)[1]);
    EXPECT_FLOAT_EQ(500.0f / 15.0f, Scale(p));
    Place(*a, 100, 1, 0);  // the pair is now a and b, 1 apart: radius 0.5 counts as 1
    EXPECT_EQ(0, p.ClosestFirst());
    EXPECT_EQ(1, p.ClosestSecond());
    EXPECT_FLOAT_EQ(0.5f, Position(p)[1]);
    EXPECT_FLOAT_EQ(500.0f, Scale(p));
}

TEST(ProximityHighlighter, AnOperandThatDiesIsLetGo) {
    auto a = NamedState("dieA"), b = NamedState("dieB"), c = NamedState("dieC");
    auto p = std::make_unique<ProximityHighlighter>();
    Place(*b, 5, 0, 0);
    Place(*c, 50, 0, 0);
    p->AddOperand(a.get());
    p->AddOperand(b.get());
    p->AddOperand(c.get());
    // Three operands and the composite's own state make 4; each death below lowers the count by
    // one, and the composite's own state is what remains at the end.
    EXPECT_EQ(4, p->CountStates());
    b.reset();
    EXPECT_EQ(2, p->OperandCount());
    EXPECT_EQ(3, p->CountStates());
    EXPECT_FLOAT_EQ(25.0f, Position(*p)[0]);  // now a and c
    a.reset();
    c.reset();  // the last one: the composite stays, with none
    EXPECT_EQ(0, p->OperandCount());
    EXPECT_EQ(1, p->CountStates());
    EXPECT_EQ(1, RelationshipManager::Instance().RegistryCount() >= 1);
    p.reset();
}

TEST(AveragingOverview, MeanAndBoxPositionsAndScales) {
    // The three states end at (0, 20), (10, 0) and (-5, 10). The mean x is 5 / 3; the box runs
    // from -5 to 10 in x and from 0 to 20 in y, so its centre is (2.5, 10). Its larger half side
    // is 10, hence the scale 500 / 10 = 50, which applies where S is tracked or no TRACKING line
    // is given; otherwise the scale stays 1.
    struct Case {
        const char* what;
        const char* keywords;
        float x, y, scale;
    } cases[] = {
        {"T MEAN: the mean", "TRACKING T\nAVERAGE MEAN\n", 5.0f / 3.0f, 10.0f, 1.0f},
        {"T S MIN_MAX: the box centre", "TRACKING TS\nAVERAGE MIN_MAX\n", 2.5f, 10.0f, 500.0f / 10.0f},
        {"the defaults: the box centre", "", 2.5f, 10.0f, 500.0f / 10.0f},
        {"Y alone: y only", "TRACKING Y\nAVERAGE MEAN\n", 0.0f, 10.0f, 1.0f},
    };
    for (const Case& c : cases) {
        auto a = NamedState("avA"), b = NamedState("avB"), d = NamedState("avC");
        AveragingOverview o;
        ScratchDir dir;
        std::string text = std::string("BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 3\n") + c.keywords +
                           "LOCAL_ORIGIN 0 0 0\navA\navB\navC\n";
        ASSERT_EQ(0, ReadObject(o, dir.Write("o.avov", text)).result) << c.what;
        EXPECT_FALSE(o.IsVisible());
        // The moves come after the read, so the results show that the overview follows its
        // operands and not only their places at load time.
        Place(*a, 0, 20, 0);
        Place(*b, 10, 0, 0);
        Place(*d, -5, 10, 0);
        EXPECT_NEAR(c.x, Position(o)[0], 1e-4) << c.what;
        EXPECT_NEAR(c.y, Position(o)[1], 1e-4) << c.what;
        EXPECT_NEAR(c.scale, Scale(o), 1e-4) << c.what;
    }
}

TEST(AveragingOverview, TheBoxHoldersFollowMovesAndRemovals) {
    auto a = NamedState("boxA"), b = NamedState("boxB");
    AveragingOverview o;
    Place(*a, -10, 0, 0);
    Place(*b, 30, 0, 0);
    o.AddOperand(a.get());
    o.AddOperand(b.get());
    // The argument 0 is the x axis. From -10 to 30 the centre is 10; once b moves to 0 the box
    // runs from -10 to 0 and its centre is -5.
    EXPECT_EQ(a.get(), o.MinimumHolder(0));
    EXPECT_EQ(b.get(), o.MaximumHolder(0));
    EXPECT_FLOAT_EQ(10.0f, Position(o)[0]);
    Place(*b, 0, 0, 0);  // the maximum's holder moved inwards: searched again
    EXPECT_EQ(b.get(), o.MaximumHolder(0));
    EXPECT_FLOAT_EQ(0.0f, o.BoxMaximum(0));
    EXPECT_FLOAT_EQ(-5.0f, Position(o)[0]);
    o.RemoveOperand(a.get());
    EXPECT_EQ(b.get(), o.MinimumHolder(0));
    EXPECT_FLOAT_EQ(0.0f, Position(o)[0]);
}

TEST(AveragingOverview, HeadingsAverageOnTheCircle) {
    // Plain averages would give 180 for 350 and 10, and 0 for -170 and 170, each the opposite
    // direction. The other two rows agree with the plain average.
    struct Case {
        float h1, h2, mean;
    } cases[] = {{350, 10, 0}, {80, 100, 90}, {-170, 170, 180}, {0, 90, 45}};
    for (const Case& c : cases) {
        auto a = NamedState("headA"), b = NamedState("headB");
        AveragingOverview o;
        o.AddOperand(a.get());
        o.AddOperand(b.get());
        a->SetPitchHeading(10, c.h1, PoseCurrentOrientation);
        b->SetPitchHeading(20, c.h2, PoseCurrentOrientation);
        const float* angles = o.GetPosableState()->GetAngles(PoseCurrentOrientation);
        // Both sides are brought to the range from 0 to 360, so that -180 and 180 count as the
        // same heading.
        const float h = std::fmod(angles[1] + 360.0f, 360.0f), want = std::fmod(c.mean + 360.0f, 360.0f);
        EXPECT_NEAR(want, h, 1e-3) << c.h1 << " " << c.h2;
        EXPECT_NEAR(15.0f, angles[0], 1e-3);
    }
}

TEST(CompositeObject, OperandListsAndCounts) {
    auto a = NamedState("fileA"), b = NamedState("fileB");
    // Each body is checked for Read's answer, the operands kept and the exact text on standard
    // error. Too few or too many names only warn and still answer 0, while a count that is not a
    // number from 0 to 100000 answers 1 with no operands. The message quotes 2x as 2X, as the
    // value has been put in capitals by then.
    struct Case {
        const char* body;
        int result;
        int operands;
        const char* message;
    } cases[] = {
        // A name that finds nothing takes no place in the count: the file
        // ends before the third operand, and one after it is still read.
        {"N_RECORDS 3\nLOCAL_ORIGIN 0 0 0\nfileA\nnowhere\nfileB\n", 0, 2,
         "Warning: could not find posable nowhere\nWarning: missing operands\n"},
        {"N_RECORDS 2\nLOCAL_ORIGIN 0 0 0\nfileA\nnowhere\nfileB\n", 0, 2, "Warning: could not find posable nowhere\n"},
        {"N_RECORDS 3\nLOCAL_ORIGIN 0 0 0\nfileA\nfileB\n", 0, 2, "Warning: missing operands\n"},
        {"N_RECORDS 1\nLOCAL_ORIGIN 0 0 0\nfileA\nfileB\n", 0, 1,
         "Warning: N_RECORDS 1 is smaller than the operands listed; the rest are not read\n"},
        {"N_RECORDS 2\nLOCAL_ORIGIN 0 0 0\nfileA\n.Posable.fileB\n", 0, 2, ""},
        {"N_RECORDS -1\nLOCAL_ORIGIN 0 0 0\nfileA\n", 1, 0, "N_RECORDS \"-1\" is not a count from 0 to 100000\n"},
        {"N_RECORDS 99999999999\nLOCAL_ORIGIN 0 0 0\n", 1, 0,
         "N_RECORDS \"99999999999\" is not a count from 0 to 100000\n"},
        {"N_RECORDS 2x\nLOCAL_ORIGIN 0 0 0\n", 1, 0, "N_RECORDS \"2X\" is not a count from 0 to 100000\n"},
        {"N_RECORDS\nLOCAL_ORIGIN 0 0 0\n", 1, 0, "N_RECORDS \"\" is not a count from 0 to 100000\n"},
        {"N_RECORDS 0\nLOCAL_ORIGIN 0 0 0\nfileA\n", 0, 0,
         "Warning: N_RECORDS 0 is smaller than the operands listed; the rest are not read\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        ProximityHighlighter p;
        Read r = ReadObject(p, dir.Write("c.proximity", std::string("BEGIN PROXIMITY_HIGHLIGHTER 1.0\n") + c.body));
        EXPECT_EQ(c.result, r.result) << c.body;
        EXPECT_EQ(c.operands, p.OperandCount()) << c.body;
        EXPECT_EQ(c.message, r.err) << c.body;
    }
}

TEST(CompositeObject, SavedFilesReadBackTheSame) {
    auto a = NamedState("saveA"), b = NamedState("saveB");
    PosableStateBase* nameless = new ObjectPoseState(nullptr, nullptr);
    ScratchDir dir;
    {
        AveragingOverview o;
        // The file gives no N_RECORDS, so the names are read up to its end.
        ASSERT_EQ(0, ReadObject(o, dir.Write("o.avov", "BEGIN AVERAGING_OVERVIEW 1.0\nTRACKING YH\n"
                                                     "AVERAGE MEAN\nLOCAL_ORIGIN 1 2 3\nsaveA\nsaveB\n"))
                         .result);
        o.AddOperand(nameless);
        testing::internal::CaptureStderr();
        // A nameless operand is warned about by its one-based place and skipped, and the save
        // still answers 0. It does count in the N_RECORDS 3 written above two names, and reading
        // that file back yields 2 operands and again 0.
        ASSERT_EQ(0, o.SaveAs(dir.PathOf("saved.avov").c_str()));
        EXPECT_EQ("Warning: nameless operand (3) not written to file\n", testing::internal::GetCapturedStderr());
    }
    EXPECT_EQ("BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 3\nTRACKING YH\nAVERAGE MEAN\n"
              "LOCAL_ORIGIN 1.000000 2.000000 3.000000\n.Posable.saveA\n.Posable.saveB\n",
              ReadFile(dir.PathOf("saved.avov")));
    AveragingOverview back;
    Read r = ReadObject(back, dir.PathOf("saved.avov"));
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(0x400u | 0x40000u, back.ReverseMask());
    EXPECT_TRUE(back.Mean());
    EXPECT_EQ(2, back.OperandCount());
    struct Case {
        const char* letters;
        PoseMask mask;
    } cases[] = {{"TPHS", 0x10051515}, {"X", 0x100}, {"R", 0x150000}, {"NONE", 0}, {"ZS", 0x10001015}};
    // Both directions are checked: the letters must give the mask, and the mask must come back in
    // just this spelling, so the order of the letters is fixed too.
    for (const Case& c : cases) {
        EXPECT_EQ(c.mask, AveragingOverview::TrackingMask(c.letters)) << c.letters;
        EXPECT_EQ(c.letters, AveragingOverview::TrackingLetters(c.mask)) << c.letters;
    }
    ProximityHighlighter p;
    ASSERT_EQ(0, ReadObject(p, dir.Write("p.proximity", "BEGIN PROXIMITY_HIGHLIGHTER 1.0\nTHRESHOLD 2.5\n"
                                                       "TRACKING OFF\nLOCAL_ORIGIN 0 0 0\nsaveA\n"))
                     .result);
    EXPECT_FALSE(p.IsVisible());
    ASSERT_EQ(0, p.SaveAs(dir.PathOf("saved.proximity").c_str()));
    EXPECT_EQ("BEGIN PROXIMITY_HIGHLIGHTER 1.0\nN_RECORDS 1\nTHRESHOLD 2.500000\nTRACKING OFF\n"
              "LOCAL_ORIGIN 0.000000 0.000000 0.000000\n.Posable.saveA\n",
              ReadFile(dir.PathOf("saved.proximity")));
    delete nameless;
}
