// Pose states: notices and their masks, the change bracket, limits of the
// window state, the translatable classes, substitution and state users.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pose/PosableStateLock.h"
#include "pose/PosableStateUser.h"
#include "pose/PoseState.h"
#include "pose/RelationshipManager.h"
#include "pose/TranslatableState.h"

namespace {

// An owner that keeps every notice it hears.
struct NoticeLog : PosableStateUser {
    std::vector<PoseMask> notices;
    std::vector<bool> continuous;
    void StateChanged(PosableStateBase*, PoseMask mask) override { notices.push_back(mask); }
    void ContinuousChange(PosableStateBase*, bool active) override { continuous.push_back(active); }
};

PoseInfo Pose(float x, float y, float z, float scale = 1.0f) {
    PoseInfo info;
    info.position[0] = x;
    info.position[1] = y;
    info.position[2] = z;
    info.scale = scale;
    return info;
}

TEST(PosableState, SetterNoticeMasks) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // on the state passed in.
        void (*act)(PosableStateBase&);
        std::vector<PoseMask> expected;
    };
    // In the masks 0x800000 is the class bit of the current pose, 0x3F the scale group, and 0x300,
    // 0xC00 and 0x3000 the pairs for x, y and z. The position setters report the class bit and the
    // groups that really changed: the first case asks for 0x803F3F, but the position is equal, so
    // 0x80003F comes out.
    const Case cases[] = {
        {"equal position, new scale: class bit and scale group only",
         [](PosableStateBase& s) { s.setPoseInfo(Pose(0, 0, 0, 2), 0x800000 | 0x3F00 | 0x3F); },
         {0x80003F}},
        {"no class bit: no record, no notice",
         [](PosableStateBase& s) { s.SetPosition(5, 0, 0, 0x300); }, {}},
        {"class bit and equal x: the class bit alone",
         [](PosableStateBase& s) { s.SetPosition(0, 0, 0, 0x800300); }, {0x800000}},
        {"changed y reports the y pair",
         [](PosableStateBase& s) { s.SetPosition(0, 7, 0, 0x800F00); }, {0x800C00}},
        {"NaN compares equal: nothing stored",
         [](PosableStateBase& s) { s.SetPosition(NAN, 0, 0, 0x800300); }, {0x800000}},
        {"Preferred class stores nothing",
         [](PosableStateBase& s) { s.SetPosition(5, 0, 0, PosePreferred | PoseX); }, {}},
        {"translate always reports",
         [](PosableStateBase& s) { s.Translate(0, 0, 0, 0x803F00); }, {0x803F00}},
        {"rotate by another kind does nothing",
         [](PosableStateBase& s) {
             // Translate reports even a move of zero, but a turn given in another kind than the
             // record's reports nothing at all.
             Orientation o = Orientation::Neutral(OrientationAngleAxis);
             s.RotateBy(&o, PoseCurrentOrientation);
         },
         {}},
        {"rotate of kind 2 reports its mask",
         [](PosableStateBase& s) { s.Rotate(1, 2, 3, 0x8C0000); }, {0x8C0000}},
        {"scale by reports",
         [](PosableStateBase& s) { s.ScaleBy(2, PoseCurrentScale); }, {0x80003F}},
        {"bracket folds two setters into one union",
         [](PosableStateBase& s) {
             s.BeginChange();
             s.SetPosition(1, 0, 0, 0x800300);
             s.SetScale(3, PoseCurrentScale);
             s.EndChange();
             s.EndChange();  // a second EndChange delivers nothing
         },
         {0x80033F}},
        {"flush inside a bracket delivers and keeps it open",
         [](PosableStateBase& s) {
             s.BeginChange();
             s.SetPosition(1, 0, 0, 0x800300);
             s.FlushChanges();
             s.SetPosition(2, 0, 0, 0x800300);
             s.EndChange();
         },
         {0x800300, 0x800300}},
        {"the bracket does not nest",
         [](PosableStateBase& s) {
             s.BeginChange();
             s.BeginChange();
             s.SetPosition(1, 0, 0, 0x800300);
             s.EndChange();  // delivers for the outer bracket too
             // The bracket is closed by now, so this setter reports at once and the last EndChange
             // has nothing left to deliver.
             s.SetPosition(2, 0, 0, 0x800300);
             s.EndChange();
         },
         {0x800300, 0x800300}},
    };
    for (const Case& c : cases) {
        NoticeLog owner;
        // Made with new because the owner deletes the state it holds when it is destroyed at the
        // end of each round.
        ObjectPoseState* state = new ObjectPoseState(&owner, nullptr);
        owner.SetPosableState(state);
        c.act(*state);
        EXPECT_EQ(owner.notices, c.expected) << c.what;
    }
}

TEST(PosableState, OrientationKinds) {
    NoticeLog owner;
    ObjectPoseState* state = new ObjectPoseState(&owner, nullptr);
    owner.SetPosableState(state);
    Orientation axis;
    axis.kind = OrientationAngleAxis;
    axis.scalar = 90;
    axis.vector[2] = 1;
    state->SetOrientation(&axis, PoseCurrent | PoseHeading);
    // o points at the state's own record and not at a copy: after SetPitchHeading below, the same
    // pointer shows the Euler angles.
    const Orientation* o = state->GetOrientation(PoseCurrentOrientation);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, OrientationAngleAxis);
    EXPECT_FLOAT_EQ(o->scalar, 90);
    EXPECT_FLOAT_EQ(o->vector[2], 1);
    ASSERT_EQ(owner.notices.size(), 1u);
    // Angle and axis are reported as 0xBF0000, the Euler setting further down as 0x8F0000; the
    // difference is the bits 0x300000.
    EXPECT_EQ(owner.notices[0], 0xBF0000u);
    EXPECT_FLOAT_EQ(state->GetOrientationScalar(PoseCurrentOrientation), 90);

    // Setting pitch and heading turns the record into Euler angles, roll 0.
    state->SetPitchHeading(10, 20, PoseCurrentOrientation);
    EXPECT_EQ(o->kind, OrientationEuler);
    EXPECT_FLOAT_EQ(o->vector[0], 10);
    EXPECT_FLOAT_EQ(o->vector[1], 20);
    EXPECT_FLOAT_EQ(o->vector[2], 0);
    EXPECT_EQ(owner.notices.back(), 0x8F0000u);
}

TEST(PosableState, ContinuousChangeCount) {
    NoticeLog owner;
    ObjectPoseState* state = new ObjectPoseState(&owner, nullptr);
    owner.SetPosableState(state);
    state->setContinuousChange(false);  // below zero: back to 0, nobody told
    EXPECT_FALSE(state->isInContinuousChange());
    EXPECT_TRUE(owner.continuous.empty());
    state->setContinuousChange(true);
    // The calls are counted: two with true and one with false leave 1, so the change is still
    // going on. The owner hears the step from 0 to 1 and the one back to 0, not the calls between.
    state->setContinuousChange(true);
    state->setContinuousChange(false);
    EXPECT_TRUE(state->isInContinuousChange());
    state->setContinuousChange(false);
    EXPECT_FALSE(state->isInContinuousChange());
    EXPECT_EQ(owner.continuous, (std::vector<bool>{true, false}));
}

TEST(PosableState, TellContinuousChangeAndList) {
    Tcl_Interp* interp = Tcl_CreateInterp();
    ObjectPoseState state(nullptr, nullptr);
    const char* on[2] = {"continuousChange", "1"};
    EXPECT_EQ(state.TellStrings(2, on, interp), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
    Tcl_ResetResult(interp);
    EXPECT_EQ(state.ListCommands(interp), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "continuousChange list");
    Tcl_DeleteInterp(interp);
}

TEST(PosableState, FromToCopiesBetweenRecords) {
    WindowPoseState state(nullptr, nullptr, nullptr);
    state.SetPosition(1, 2, 3, PoseCurrentPosition);
    // The source mask comes first, then the target. Each names one class together with its
    // components.
    state.setPoseInfoFromTo(PoseCurrent | PosePosition, PoseHome | PosePosition);
    const float* home = state.GetPosition(PoseHome | PosePosition);
    ASSERT_NE(home, nullptr);
    EXPECT_FLOAT_EQ(home[2], 3);
    // The result holds component bits without the class bit. Copying into the home record is
    // enough to mark them as set.
    EXPECT_EQ(state.HomeSetMask(), PosePosition);
}

// ---- window limits ----

struct WindowFixture : ::testing::Test {
    NoticeLog owner;
    WindowPoseState* state = nullptr;
    // gtest builds a new fixture for each test, so a limit set in one does not reach the next.
    void SetUp() override {
        state = new WindowPoseState(nullptr, &owner, nullptr);
        owner.SetPosableState(state);
        // Drops whatever attaching the state may have reported, so that tests begin with an empty
        // log.
        owner.notices.clear();
    }
    float CurrentZ() { return state->GetPosition(PoseCurrentPosition)[2]; }
};

TEST_F(WindowFixture, MinimumClampsCurrent) {
    // Writing to the minimum class also switches that limit on, for the components named in the
    // mask: here z alone.
    state->SetPosition(0, 0, 10, PoseMinimum | PoseZ);
    EXPECT_EQ(state->MinimumEnabledMask(), PoseZ);
    owner.notices.clear();
    // 5 lies under the minimum of 10 and is raised to it. One notice comes out, as the correction
    // is not reported separately.
    state->setPoseInfo(Pose(0, 0, 5), PoseCurrent | PoseZ);
    EXPECT_FLOAT_EQ(CurrentZ(), 10);
    EXPECT_EQ(owner.notices, (std::vector<PoseMask>{PoseCurrent | PoseZ}));
}

TEST_F(WindowFixture, ClampWaitsForTheBracket) {
    state->SetPosition(0, 0, 10, PoseMinimum | PoseZ);
    state->BeginChange();
    state->SetPosition(0, 0, 5, PoseCurrent | PoseZ);
    // Inside the bracket the raw 5 is visible. The clamp comes with EndChange, so code that reads
    // a value back earlier may see one outside the limits.
    EXPECT_FLOAT_EQ(CurrentZ(), 5);
    state->EndChange();
    EXPECT_FLOAT_EQ(CurrentZ(), 10);
}

TEST_F(WindowFixture, MaximumAndTwoClassNotices) {
    state->SetScale(4, PoseMaximum | PoseScale);
    state->SetScale(9, PoseCurrentScale);
    EXPECT_FLOAT_EQ(state->GetScale(PoseCurrentScale), 4);
    // A notice with two class bits enables nothing.
    state->Changed(PoseCurrent | PoseHome | PoseX);
    EXPECT_EQ(state->HomeSetMask(), 0u);
    // A notice without components is dropped: nobody hears it.
    owner.notices.clear();
    state->Changed(PoseCurrent);
    EXPECT_TRUE(owner.notices.empty());
}

TEST_F(WindowFixture, UnsetSwitchesOffALimitOnly) {
    state->SetPosition(3, 0, 0, PoseMinimum | PoseX);
    state->SetPosition(8, 0, 0, PoseCurrent | PoseX);
    // Takes the minimum away without touching the current value. The 1 set afterwards would be
    // raised to 3 if the limit were still on.
    state->unsetPoseInfo(PoseMinimum | PoseX);
    EXPECT_EQ(state->MinimumEnabledMask(), 0u);
    EXPECT_FLOAT_EQ(state->GetPosition(PoseCurrentPosition)[0], 8);
    state->SetPosition(1, 0, 0, PoseCurrent | PoseX);
    EXPECT_FLOAT_EQ(state->GetPosition(PoseCurrentPosition)[0], 1);
}

// ---- translatable states ----

TEST(TranslatableState, NoticesAndRecords) {
    NoticeLog owner;
    TranslatableState* state = new TranslatableState(&owner, nullptr);
    owner.SetPosableState(state);
    state->SetPosition(0, 0, 0, PoseCurrentPosition);  // unchanged: no notice
    EXPECT_TRUE(owner.notices.empty());
    // Home and current are separate records: x becomes 4 in the one and stays 0 in the other.
    state->SetPosition(4, 0, 0, PoseHome | PoseX);
    EXPECT_EQ(owner.notices, (std::vector<PoseMask>{PoseHome | PoseX}));
    EXPECT_FLOAT_EQ(state->GetPosition(PoseHome | PosePosition)[0], 4);
    EXPECT_FLOAT_EQ(state->GetPosition(PoseCurrentPosition)[0], 0);
    // Orientation finds no record.
    EXPECT_EQ(state->GetAngles(PoseCurrentOrientation), nullptr);
    // There is no scale record either. The answer is 0 and not a neutral 1, so it cannot be used
    // as a factor.
    EXPECT_FLOAT_EQ(state->GetScale(PoseCurrentScale), 0);
}

TEST(ExaggeratableState, FactorsByClass) {
    NoticeLog owner;
    ExaggeratableState* state = new ExaggeratableState(&owner, nullptr);
    owner.SetPosableState(state);
    // Scale 3 and, below, heading 45 sit in one record; the mask of each call decides which of
    // them is looked at.
    PoseInfo info = Pose(0, 0, 0, 3);
    info.orientation.vector[1] = 45;
    state->setPoseInfo(info, PoseHome | PoseHeading);  // orientation: nothing
    EXPECT_TRUE(owner.notices.empty());
    state->setPoseInfo(info, PoseHome | PoseScale);
    EXPECT_FLOAT_EQ(state->GetScale(PoseHome | PoseScale), 3);
    EXPECT_FLOAT_EQ(state->GetScale(PoseCurrentScale), 1);
    // An unchanged factor still reports when a class is named.
    state->SetScale(1, PoseCurrentScale);
    EXPECT_EQ(owner.notices.back(), 0x80003Fu);
}

// ---- substitution and users ----

TEST(Substitution, KeepsNamePoseOwnerAndCouplings) {
    struct Case {
        const char* kind;
        // Each constructor takes over from the state passed to it and deletes that state, so the
        // old pointer must not be used after the call.
        PosableStateBase* (*make)(PosableStateBase*);
        // A TranslatableState keeps no scale and answers 0, where the other two carry over the 2.
        bool keepsScale;
    };
    const Case cases[] = {
        {"object", [](PosableStateBase* old) -> PosableStateBase* { return new ObjectPoseState(old); }, true},
        {"translate", [](PosableStateBase* old) -> PosableStateBase* { return new TranslatableState(old); }, false},
        {"exaggerate", [](PosableStateBase* old) -> PosableStateBase* { return new ExaggeratableState(old); }, true},
    };
    for (const Case& c : cases) {
        NoticeLog owner;
        ObjectPoseState* old = new ObjectPoseState(&owner, "substituteMe");
        owner.SetPosableState(old);
        // Puts the state's address under the group, where its name is looked up again after the
        // exchange.
        PosableGroup()->AddChild(old->GetAddress());
        old->setPoseInfo(Pose(1, 2, 3, 2), PoseCurrent | PosePosition | PoseScale);
        ObjectPoseState follower(nullptr, nullptr);
        // Couples old to follower, so that moves pass forward. The lock refers to both and is
        // deleted at the end of the round, before follower goes out of scope.
        PosableStateLock* lock = new PosableStateLock(nullptr, old, &follower, CoupleForward | CoupleTranslate);
        // Read before the exchange, since old is gone afterwards. The new state must take over the
        // same row.
        const int row = old->GetRelationshipRow();

        PosableStateBase* fresh = c.make(old);  // old is deleted
        EXPECT_EQ(owner.GetPosableState(), fresh) << c.kind;
        EXPECT_EQ(fresh->GetOwner(), &owner) << c.kind;
        EXPECT_EQ(fresh->GetRelationshipRow(), row) << c.kind;
        EXPECT_EQ(PosableGroup()->FindAddressable("substituteMe"), fresh) << c.kind;
        EXPECT_STREQ(fresh->GetAddress()->FullName(), ".Posable.substituteMe") << c.kind;
        EXPECT_FLOAT_EQ(fresh->GetPosition(PoseCurrentPosition)[2], 3) << c.kind;
        EXPECT_FLOAT_EQ(fresh->GetScale(PoseCurrentScale), c.keepsScale ? 2.0f : 0.0f) << c.kind;
        EXPECT_EQ(lock->First(), fresh) << c.kind;

        // The coupling of the old state follows the new one.
        fresh->SetPosition(7, 8, 9, PoseCurrentPosition);
        // follower was not set directly, so x = 7 must have reached it through the lock, now tied
        // to the new state.
        EXPECT_FLOAT_EQ(follower.GetPosition(PoseCurrentPosition)[0], 7) << c.kind;
        owner.notices.clear();
        fresh->SetPosition(1, 8, 9, PoseCurrentPosition);
        EXPECT_EQ(owner.notices.size(), 1u) << c.kind;
        delete lock;
    }
}

TEST(PosableStateUser, OwnsOneState) {
    NoticeLog* user = new NoticeLog;
    // A user without a state has no address, and deleting such a user must work too.
    EXPECT_EQ(user->GetAddress(), nullptr);
    delete user;  // nothing to delete

    // Taken as a base line, because states made elsewhere may be alive as well.
    const int live = RelationshipManager::Instance().LiveCount();
    user = new NoticeLog;
    TranslatableState* first = new TranslatableState(user, "first");
    user->SetPosableState(first);
    EXPECT_EQ(user->GetAddress(), first->GetAddress());
    TranslatableState* other = new TranslatableState(user, nullptr);
    // Replacing the state lets go of first without deleting it. The user later deletes other,
    // which leaves the count at live + 1 until the test deletes first itself.
    user->SetPosableState(other);
    delete user;  // deletes other, not first
    EXPECT_EQ(RelationshipManager::Instance().LiveCount(), live + 1);
    delete first;
    EXPECT_EQ(RelationshipManager::Instance().LiveCount(), live);
}

TEST(PoseInfo, Arithmetic) {
    PoseInfo a = Pose(1, 2, 3, 2), b = Pose(1, 1, 1, 4);
    a.orientation.vector[1] = 10;
    b.orientation.vector[1] = 5;
    // Scale is a factor: Add multiplies it, 2 * 4 = 8, and Subtract below divides, 8 / 4 = 2.
    // Position and angles are summed: x is 1 + 1 = 2 and heading 10 + 5 = 15. y is not in the mask
    // and keeps its 2.
    PoseInfo::Add(a, b, PoseX | PoseHeading | PoseScale);
    EXPECT_FLOAT_EQ(a.position[0], 2);
    EXPECT_FLOAT_EQ(a.position[1], 2);
    EXPECT_FLOAT_EQ(a.orientation.vector[1], 15);
    EXPECT_FLOAT_EQ(a.scale, 8);
    PoseInfo::Subtract(a, b, PoseScale);
    EXPECT_FLOAT_EQ(a.scale, 2);
    PoseInfo::Multiply(a, 0.5f, PoseY);
    EXPECT_FLOAT_EQ(a.position[1], 1);
    // Heading turns clockwise from the y axis, so (1, 0, 0) gives 90. Straight up gives a pitch of
    // -90, so a negative pitch points upward. The checks allow 1e-4 for rounding in the angles.
    const float north[3] = {0, 1, 0}, east[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    PoseInfo::SetDirection(a, north);
    EXPECT_NEAR(a.orientation.vector[1], 0, 1e-4);
    PoseInfo::SetDirection(a, east);
    EXPECT_NEAR(a.orientation.vector[1], 90, 1e-4);
    PoseInfo::SetDirection(a, up);
    EXPECT_NEAR(a.orientation.vector[0], -90, 1e-4);
}

}  // namespace
