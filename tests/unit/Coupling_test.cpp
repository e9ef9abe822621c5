// Couplings and the relationship manager: every coupling letter, direction
// and relative baseline, the coupling-type string, held notices and the
// searches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "pose/RelationshipManager.h"
#include "pose/TranslatableState.h"

namespace {

using State = ObjectPoseState;

// The mask decides what is written and which couplings hear of it, so each test moves a state
// through this one call.
void Place(PosableStateBase& s, float x, float y, float z) {
    s.SetPosition(x, y, z, PoseCurrentPosition);
}

// The mask names heading alone, so the 0 only fills the pitch argument. Tests that need a pitch
// call SetPitchHeading themselves.
void Turn(PosableStateBase& s, float heading) { s.SetPitchHeading(0, heading, PoseCurrent | PoseHeading); }

// Copies the three floats out, so a result stays as it was when the state moves again.
std::vector<float> At(PosableStateBase& s) {
    const float* p = s.GetPosition(PoseCurrentPosition);
    return {p[0], p[1], p[2]};
}

// Expects exactly three values in expected. The tolerance of 1e-4 absorbs the float rounding of
// turned offsets, and the text in what tells which table row or step failed.
void ExpectAt(PosableStateBase& s, std::vector<float> expected, const char* what) {
    std::vector<float> p = At(s);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i], 1e-4) << what << " coordinate " << i;
}

// Gives -1 for a bad string and, with a null interpreter, leaves no message. The tests cast the
// result straight to CouplingFlags, so their strings must be valid ones.
long Parse(const char* text) { return PosableStateLock::ParseCouplingType(text, nullptr); }

// Each row places and scales two states, couples them, runs act and compares both positions. For
// "t" the baseline is 0 - 10 = -10, so moving the first to 15 puts the second at 5.
TEST(Coupling, LettersDirectionsAndBaselines) {
    struct Case {
        const char* type;
        std::vector<float> firstAt, secondAt;
        float firstScale, secondScale;
        std::function<void(State& first, State& second)> act;
        std::vector<float> firstExpected, secondExpected;
    };
    const Case cases[] = {
        // Forward copy: the second follows, moving it changes nothing.
        {"T", {0, 0, 0}, {5, 5, 5}, 1, 1,
         [](State& a, State& b) { Place(a, 1, 2, 3); Place(b, 9, 9, 9); },
         {1, 2, 3}, {9, 9, 9}},
        // Relative: the offset found at configuration is kept.
        {"t", {10, 0, 0}, {0, 0, 0}, 1, 1, [](State& a, State&) { Place(a, 15, 0, 0); },
         {15, 0, 0}, {5, 0, 0}},
        // Two-way relative: moving the second moves the first.
        {"+t", {10, 0, 0}, {0, 0, 0}, 1, 1, [](State&, State& b) { Place(b, 1, 1, 0); },
         {11, 1, 0}, {1, 1, 0}},
        // Reverse only: the first follows the second, not the other way.
        {"<T", {0, 0, 0}, {3, 3, 3}, 1, 1,
         [](State& a, State& b) { Place(b, 4, 4, 4); Place(a, 1, 1, 1); },
         {1, 1, 1}, {4, 4, 4}},
        // "Tt" turns absolute when it is made: the position is copied.
        {"Tt", {10, 0, 0}, {0, 0, 0}, 1, 1, [](State&, State&) {}, {10, 0, 0}, {10, 0, 0}},
        // Localized: after the first turns to heading 90 its next move puts
        // the second south of it instead of east.
        {"lt", {0, 0, 0}, {10, 0, 0}, 1, 1,
         [](State& a, State& b) {
             // Heading runs clockwise here: at 90 an offset of 10 to the east becomes 10 to the
             // south, which gives (1, -10, 0) once the first stands at x = 1.
             Turn(a, 90);
             // A translation coupling answers position changes only, so the second is still at its
             // old place until the first moves.
             ExpectAt(b, {10, 0, 0}, "lt: a turn alone moves nothing");
             Place(a, 1, 0, 0);
         },
         {1, 0, 0}, {1, -10, 0}},
        // Heading and pitch together: the offset is turned back by
        // Rz(-heading) · Rx(-pitch), in that order (the other order would put
        // the second above the first).
        {"lt", {0, 0, 0}, {10, 0, 0}, 1, 1,
         [](State& a, State&) {
             // The pitch turns about x and leaves the offset (10, 0, 0) as it is, then the heading
             // swings it to (0, -10, 0). With the heading first, the pitch would lift (0, -10, 0)
             // to (0, 0, 10).
             a.SetPitchHeading(90, 90, PoseCurrentOrientation);
             Place(a, 1, 0, 0);
         },
         {1, 0, 0}, {1, -10, 0}},
        // Relative translation and scale, reverse: the offset is scaled by the
        // first's scale at configuration over the second's current scale.
        {"+ts", {0, 0, 0}, {4, 0, 0}, 2, 1, [](State&, State& b) { Place(b, 6, 0, 0); },
         {-2, 0, 0}, {6, 0, 0}},
    };
    for (const Case& c : cases) {
        // New states for each row, so no pose, scale or coupling carries over from the row before.
        State first(nullptr, nullptr), second(nullptr, nullptr);
        Place(first, c.firstAt[0], c.firstAt[1], c.firstAt[2]);
        Place(second, c.secondAt[0], c.secondAt[1], c.secondAt[2]);
        // Scales and positions must be set before the lock is built, because it takes its
        // baselines then. For "+ts" the offset is 0 - 4 = -4 and the factor 2 / 1, so the second
        // at 6 puts the first at 6 - 8 = -2.
        first.SetScale(c.firstScale, PoseCurrentScale);
        second.SetScale(c.secondScale, PoseCurrentScale);
        const long flags = Parse(c.type);
        // Stops before -1 is cast to flags, which would set every bit.
        ASSERT_GE(flags, 0) << c.type;
        PosableStateLock* lock = new PosableStateLock(nullptr, &first, &second, CouplingFlags(flags));
        c.act(first, second);
        ExpectAt(first, c.firstExpected, c.type);
        ExpectAt(second, c.secondExpected, c.type);
        // The absolute letter wins over the relative one, so only the absolute translation flag is
        // left.
        if (std::string(c.type) == "Tt") {
            EXPECT_EQ(lock->Flags(), CoupleForward | CoupleTranslate);
        }
        // Must come before the states leave scope: a dying state deletes its couplings, and the
        // lock would then be deleted twice.
        delete lock;
    }
}

// The baseline ratio is 2 to 1. The first at 4 therefore gives the second 2, and the second at 3
// gives the first 6, so the same ratio serves both directions.
TEST(Coupling, TwoWayRelativeScale) {
    State first(nullptr, nullptr), second(nullptr, nullptr);
    first.SetScale(2, PoseCurrentScale);
    // Declared after the states so that it is destroyed before them. A lock on the stack must
    // never still be coupled when one of its states dies, since the manager would delete it.
    PosableStateLock lock(nullptr, &first, &second, CouplingFlags(Parse("+s")));
    first.SetScale(4, PoseCurrentScale);
    EXPECT_FLOAT_EQ(second.GetScale(PoseCurrentScale), 2);
    second.SetScale(3, PoseCurrentScale);
    EXPECT_FLOAT_EQ(first.GetScale(PoseCurrentScale), 6);
}

// Configure adds to the components already coupled and replaces a component only when the new
// flags name the same one.
TEST(Coupling, ReconfigureMergesComponents) {
    State first(nullptr, nullptr), second(nullptr, nullptr);
    Turn(first, 30);
    PosableStateLock lock(nullptr, &first, &second, CouplingFlags(Parse("T")));
    // The string names heading alone, yet translation stays coupled.
    lock.Configure(CouplingFlags(Parse("H")), nullptr);
    EXPECT_EQ(lock.Flags(), CoupleForward | CoupleTranslate | CoupleHeading);
    EXPECT_FLOAT_EQ(second.GetAngles(PoseCurrentOrientation)[1], 30);  // absolute: copied at once

    // The coupling is forward only, so the first keeps its heading of 30 and the two now differ by
    // 20.
    Turn(second, 10);
    // The relative heading takes the place of the absolute one instead of standing beside it, and
    // its baseline is read from the present angles.
    lock.Configure(CouplingFlags(Parse("h")), nullptr);
    EXPECT_EQ(lock.Flags(), CoupleForward | CoupleTranslate | CoupleHeadingRelative);
    // Offsets are first minus second: 30 - 10 = 20. The first at 50 then gives the second 50 - 20
    // = 30.
    EXPECT_FLOAT_EQ(lock.AngleOffsets()[1], 20);
    Turn(first, 50);
    EXPECT_FLOAT_EQ(second.GetAngles(PoseCurrentOrientation)[1], 30);
}

// Restoring must read a new offset, or the second would jump back to where the old one puts it.
TEST(Coupling, SuspendAndRestoreTakeFreshBaselines) {
    State first(nullptr, nullptr), second(nullptr, nullptr);
    Place(first, 10, 0, 0);
    PosableStateLock lock(nullptr, &first, &second, CouplingFlags(Parse("t")));
    // The flag has to name the relative form, as that is the one the lock holds.
    lock.Suspend(CoupleTranslateRelative);
    Place(second, 3, 0, 0);  // moved freely
    Place(first, 11, 0, 0);
    ExpectAt(second, {3, 0, 0}, "suspended");
    // The offset is now 11 - 3 = 8, so the first at 12 gives 4. The old offset of 10 would give 2.
    lock.Restore();
    Place(first, 12, 0, 0);
    ExpectAt(second, {4, 0, 0}, "restored with the new offset");
}

// The child is the first state and the parent the second, so a move of the child carries the
// parent.
TEST(Coupling, WindowLockKeepsOffsetInParentFrame) {
    State sub(nullptr, nullptr), parent(nullptr, nullptr);
    Place(parent, 10, 0, 0);
    Turn(parent, 90);
    WindowLock lock(nullptr, &sub, &parent, CouplingFlags(Parse("th")));
    // Child minus parent is (-10, 0, 0). Seen from a parent at heading 90 that is (0, -10, 0), and
    // the angle offset is 0 - 90 = -90.
    EXPECT_NEAR(lock.PositionOffset()[0], 0, 1e-4);
    EXPECT_NEAR(lock.PositionOffset()[1], -10, 1e-4);
    EXPECT_FLOAT_EQ(lock.AngleOffsets()[1], -90);
    Place(sub, 1, 0, 0);
    // The stored offset is taken from the child's position as it stands: (1, 0, 0) - (0, -10, 0) =
    // (1, 10, 0).
    ExpectAt(parent, {1, 10, 0}, "window lock");
    EXPECT_STREQ(lock.RelationshipClass(), "WindowLock");
}

// An absolute heading added to a window lock whose translation and pitch
// are relative carries at once by the window rules: the heading copied,
// the pitch kept at its offset, and the position carried with the offset
// kept in the parent's pitch frame (the values the window rules give).
TEST(Coupling, WindowLockCarriesAnAddedAbsoluteComponentAtOnce) {
    State sub(nullptr, nullptr), parent(nullptr, nullptr);
    Place(parent, 10, 0, 0);
    // Both angles are set, but "tp" couples pitch without heading, so only the 30 degrees of pitch
    // enter the stored offset.
    parent.SetPitchHeading(30, 20, PoseCurrent | PosePitch | PoseHeading);
    Place(sub, 1, 2, 3);
    sub.SetPitchHeading(5, 7, PoseCurrent | PosePitch | PoseHeading);
    WindowLock lock(nullptr, &sub, &parent, CouplingFlags(Parse("tp")));
    // Child minus parent is (-9, 2, 3). Turned by the pitch of 30, y becomes 2 x 0.866 - 3 x 0.5 =
    // 0.232 and z becomes 2 x 0.5 + 3 x 0.866 = 3.598, while x stays.
    EXPECT_NEAR(lock.PositionOffset()[0], -9, 1e-4);
    EXPECT_NEAR(lock.PositionOffset()[1], 0.232051, 1e-4);
    EXPECT_NEAR(lock.PositionOffset()[2], 3.598076, 1e-4);
    // Adding one absolute component makes the lock carry all its components now, without waiting
    // for the child to change.
    lock.Configure(CouplingFlags(Parse("H")), nullptr);
    const float* a = parent.GetAngles(PoseCurrentOrientation);
    EXPECT_NEAR(a[0], 30, 1e-4);
    EXPECT_NEAR(a[1], 7, 1e-4);
    // Undoing the pitch of 30 gives (-9, 2, 3) again, and the new heading of 7 turns it to
    // (-8.68918, 3.08192, 3). Taking that from the child at (1, 2, 3) leaves this position.
    ExpectAt(parent, {9.68918f, -1.08192f, 0}, "carried by the window rules");
    // Later moves of the child follow the coupling's change notices.
    Place(sub, 4, 5, 6);
    // A plain move subtracts the stored offset without turning it: (4, 5, 6) - (-9, 0.232051,
    // 3.598076).
    ExpectAt(parent, {13, 4.76795f, 2.40192f}, "moved with the child");
}

// The string asks for localized translation and scale from states that have only a position to
// offer. The offset 2 - 0 must then act unturned and unscaled, so 3 gives 1.
TEST(Coupling, TranslatableStatesCoupleWithoutScales) {
    TranslatableState first(nullptr, nullptr), second(nullptr, nullptr);
    Place(first, 2, 0, 0);
    PosableStateLock lock(nullptr, &first, &second, CouplingFlags(Parse("lts")));
    Place(first, 3, 0, 0);
    ExpectAt(second, {1, 0, 0}, "translatable localized");
    // An infinite or NaN ratio would spoil every position multiplied by it.
    EXPECT_TRUE(std::isfinite(lock.ScaleRatio()));
}

// Expected values are written as numbers so that a changed flag constant is noticed. The empty
// string still yields the forward bit, "<" swaps it for the reverse bit and "+" sets both; each
// relative bit is its absolute bit shifted left by one, as 0x1500 and 0x2A00 show.
TEST(CouplingType, Strings) {
    struct Case {
        const char* text;
        long expected;
    };
    const Case cases[] = {
        {"", 0x2000000},
        {"T", 0x2001500},
        {"T hpr", 0x2001500 | 0x80000 | 0x20000 | 0x200000},
        {"THPR\tS\n", 0x2000000 | 0x1500 | 0x40000 | 0x10000 | 0x100000 | 0x15},
        {"+t", 0x3002A00},
        {"<T", 0x1001500},
        {"lt", 0xA002A00},
        {"T x", -1},
        {"X", -1},
    };
    // Blanks, tabs and newlines between letters are skipped, while one unknown letter makes the
    // whole string fail, even after valid ones.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;

    Tcl_Interp* interp = Tcl_CreateInterp();
    EXPECT_EQ(PosableStateLock::ParseCouplingType("T x", interp), -1);
    // Copied into a string because the result text belongs to the interpreter, which is deleted
    // below.
    const std::string message = Tcl_GetStringResult(interp);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message without fixing the rest.
    EXPECT_EQ(message.rfind("Bad coupling-type string.  Must consist of subset of the following:\n"
                            " (t)T - (Relative-)couple translation\n",
                            0),
              0u);
    EXPECT_NE(message.find("For instance: \"THPR\" or \"T hpr\" or \"T\" or \"th\"\n"), std::string::npos);
    Tcl_DeleteInterp(interp);
}

// ---- the relationship manager ----

// A relationship that only counts what it hears.
struct Listener : PosableStateRelationship {
    // Not owned. It is null once the listener has been detached, and ReplaceState points it at the
    // state that takes over.
    PosableStateBase* state;
    // One entry for each notice, in order of arrival, so tests can check both how many came and
    // which masks they had.
    std::vector<PoseMask> heard;
    // Joins the registry as well as the state's row; the destructor has to undo both.
    explicit Listener(PosableStateBase* s) : state(s) {
        SetMinimumParticipants(0);  // lives on the test's stack: never deleted by the manager
        RelationshipManager::Instance().AddToRegistry(this);
        RelationshipManager::Instance().AddRelationship(this, s);
    }
    // Leaves the row first and the registry second, so the manager keeps no pointer to a listener
    // that is gone.
    ~Listener() override {
        RemoveState(nullptr);
        RelationshipManager::Instance().RemoveFromRegistry(this);
    }
    void AddState(PosableStateBase*) override {}
    // A null argument means every state. The row is left before the pointer is cleared because the
    // call needs it, and a second call does nothing.
    void RemoveState(PosableStateBase* s) override {
        if (state && (!s || s == state)) RelationshipManager::Instance().RemoveRelationship(this, state);
        if (!s || s == state) state = nullptr;
    }
    // Only the pointer changes here; the listener does not enter itself in the new state's row.
    void ReplaceState(PosableStateBase* o, PosableStateBase* n) override {
        if (state == o) state = n;
    }
    int CountStates() override { return state ? 1 : 0; }
    void OnStateChanged(PosableStateBase*, PoseMask mask) override { heard.push_back(mask); }
    // Passes the mask on whole, so that heard shows just what the manager sent.
    PoseMask EffectiveMask(PoseMask mask) override { return mask; }
    PosableStateBase* GetSource(int) override { return state; }
    PosableStateBase* GetTarget(int) override { return nullptr; }
    const char* RelationshipClass() const override { return "Listener"; }
};

// Lets a test switch delivery on and off through ready, without threads or an event loop.
struct HeldNotices : ::testing::Test {
    bool ready = true;
    void SetUp() override {
        RelationshipManager::Instance().SetSceneReadyTest([this] { return ready; });
    }
    // The manager outlives the fixture and the test function captured this, so it must be taken
    // out again; null brings back the default.
    void TearDown() override { RelationshipManager::Instance().SetSceneReadyTest(nullptr); }
};

// Two changes made while the scene is not ready must arrive as one notice.
TEST_F(HeldNotices, HeldNoticesReachRelationshipsOnceWithTheUnion) {
    State state(nullptr, nullptr);
    Listener listener(&state);
    ready = false;
    Place(state, 1, 0, 0);
    state.SetScale(2, PoseCurrentScale);
    EXPECT_TRUE(listener.heard.empty());
    // Masks name only what really changed. The state starts at the origin, so this Place changes x
    // alone, and the union lacks the 0xC00 that the next test gets by moving y.
    EXPECT_EQ(RelationshipManager::Instance().PendingMask(&state), 0x80033Fu);
    RelationshipManager::Instance().FlushChanges();  // still not ready: kept
    EXPECT_TRUE(listener.heard.empty());
    ready = true;
    RelationshipManager::Instance().FlushChanges();
    EXPECT_EQ(listener.heard, (std::vector<PoseMask>{0x80033F}));
    // Delivery empties the held mask, so a second flush has nothing to send.
    RelationshipManager::Instance().FlushChanges();
    EXPECT_EQ(listener.heard.size(), 1u);
}

// A change made while ready takes the held mask along: the earlier x and the new y arrive
// together, with no flush between.
TEST_F(HeldNotices, ChangeOnTheTkThreadDeliversHeldMasksAtOnce) {
    State state(nullptr, nullptr);
    Listener listener(&state);
    ready = false;
    Place(state, 1, 0, 0);
    ready = true;
    Place(state, 1, 2, 0);
    EXPECT_EQ(listener.heard, (std::vector<PoseMask>{0x800F00}));
    EXPECT_EQ(RelationshipManager::Instance().PendingMask(&state), 0u);
}

TEST(RelationshipManager, WorkerThreadChangesWaitForTheIdlePass) {
    // The default test: ready only on the thread that built the manager.
    RelationshipManager::Instance().SetSceneReadyTest(nullptr);
    State first(nullptr, nullptr), second(nullptr, nullptr);
    PosableStateLock lock(nullptr, &first, &second, CouplingFlags(Parse("T")));
    // The lambda holds references to this function's locals, so the thread has to be joined before
    // they go.
    std::thread worker([&] {
        PoseInfo info;
        info.position[0] = 7;
        // Only x is named in the mask, so the other fields of info are not meant to be applied.
        first.setPoseInfo(info, PoseCurrent | PoseX);
    });
    worker.join();
    // The first state has moved already, but the coupling has not run because the change came from
    // another thread.
    ExpectAt(second, {0, 0, 0}, "held");
    // Has to be called on the thread that built the manager, or the default test would keep the
    // change held.
    RelationshipManager::Instance().FlushChanges();
    ExpectAt(second, {7, 0, 0}, "flushed");
}

// A coupling needs both its states, so the death of one deletes it.
TEST(RelationshipManager, DyingStateDeletesItsCoupling) {
    RelationshipManager& manager = RelationshipManager::Instance();
    // The manager is shared by all tests in the process, so counts are compared with a starting
    // value and not with fixed numbers.
    const int before = manager.RegistryCount();
    State* first = new State(nullptr, nullptr);
    State second(nullptr, nullptr);
    // The pointer is not kept, because the manager deletes this lock when the first state dies.
    new PosableStateLock(nullptr, first, &second, CouplingFlags(Parse("T")));
    EXPECT_EQ(manager.RegistryCount(), before + 1);
    delete first;
    EXPECT_EQ(manager.RegistryCount(), before);
    // The surviving state's row must be cleared too, or its next change would reach a deleted
    // lock.
    EXPECT_TRUE(manager.RowRelationships(&second).empty());
}

TEST(RelationshipManager, Searches) {
    RelationshipManager& manager = RelationshipManager::Instance();
    State a(nullptr, nullptr), b(nullptr, nullptr), c(nullptr, nullptr);
    PosableStateLock lock(nullptr, &a, &b, CouplingFlags(Parse("t")));
    WindowLock window(nullptr, &a, &c, CouplingFlags(Parse("")));
    // The states are given in the opposite order to the lock's, and it is found all the same.
    RelationshipList found = manager.FindLocksBetween(&b, &a);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), &lock);
    EXPECT_TRUE(manager.FindLocksBetween(&a, &c).empty());
    // Every coupling onto a state, whatever its flags.
    EXPECT_EQ(manager.FindRelationshipsOnto(&b, PoseHeading).size(), 1u);
    // The class name narrows the search and is matched exactly: a WindowLock is not found as a
    // PosableStateLock.
    EXPECT_EQ(manager.FindRelationshipsOnto(&c, PoseX, "WindowLock").size(), 1u);
    EXPECT_TRUE(manager.FindRelationshipsOnto(&c, PoseX, "PosableStateLock").empty());
    // Newest first on a row.
    RelationshipList row = manager.RowRelationships(&a);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row.front(), &window);
}

// When a new state takes over an old one, its row moves along. The old state's destructor must
// then leave that row and the live count alone.
TEST(RelationshipManager, UnregisterOfAHandedOverRowChangesNothing) {
    RelationshipManager& manager = RelationshipManager::Instance();
    State* old = new State(nullptr, nullptr);
    Listener listener(old);
    // Taken after the old state exists, so it already counts the row that will be handed over.
    const int live = manager.LiveCount();
    PosableStateBase* fresh = new TranslatableState(old);  // deletes old
    EXPECT_EQ(manager.LiveCount(), live);
    // The manager told the listener through ReplaceState, so it holds no pointer to the deleted
    // state.
    EXPECT_EQ(listener.state, fresh);
    EXPECT_EQ(manager.RowRelationships(fresh).size(), 1u);
    // The listener survives this on the stack because its minimum number of participants is 0.
    delete fresh;
    EXPECT_EQ(manager.LiveCount(), live - 1);
}

}  // namespace
