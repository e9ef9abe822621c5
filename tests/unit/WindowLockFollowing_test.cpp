// A sub-window's view coupled to its parent's as the sub-window's lock
// commands couple it (position copied, pitch, heading and scale kept at the
// offsets found when each was locked): however the parent moves, pitches,
// turns and scales, and however often a lock is switched off and on again,
// the following view neither drifts nor jumps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"

namespace {

using State = ObjectPoseState;

struct Pose {
    float x, y, z, pitch, heading, scale;
};

void Set(State& s, const Pose& p) {
    s.SetPosition(p.x, p.y, p.z, PoseCurrentPosition);
    s.SetPitchHeading(p.pitch, p.heading, PoseCurrent | PosePitch | PoseHeading);
    s.SetScale(p.scale, PoseCurrentScale);
}

Pose Get(State& s) {
    const float* p = s.GetPosition(PoseCurrentPosition);
    const float* a = s.GetAngles(PoseCurrentOrientation);
    return {p[0], p[1], p[2], a[0], a[1], s.GetScale(PoseCurrentScale)};
}

// The bits of the sub-window's lock commands.
const uint32_t Position = 0x1500, Pitch = PosePitchRelative, Heading = PoseHeadingRelative,
               Scale = PoseScaleRelative;

// Where the sub-window's view must be when the parent is at parent, the
// view having started at start with the parent at parentStart.
Pose Following(uint32_t locks, const Pose& start, const Pose& parentStart, const Pose& parent) {
    Pose want = start;
    if (locks & Position) want.x = parent.x, want.y = parent.y, want.z = parent.z;
    if (locks & Pitch) want.pitch = parent.pitch + (start.pitch - parentStart.pitch);
    if (locks & Heading) want.heading = parent.heading + (start.heading - parentStart.heading);
    if (locks & Scale) want.scale = parent.scale * (start.scale / parentStart.scale);
    return want;
}

void ExpectPose(const Pose& got, const Pose& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
    EXPECT_NEAR(got.pitch, want.pitch, 1e-3) << what;
    EXPECT_NEAR(got.heading, want.heading, 1e-3) << what;
    EXPECT_NEAR(got.scale, want.scale, 1e-5) << what;
}

TEST(WindowLockFollowing, TheSubWindowViewFollowsWithoutDriftOrJump) {
    struct Case {
        const char* what;
        uint32_t locks;
    } cases[] = {
        {"position", Position},
        {"pitch", Pitch},
        {"heading", Heading},
        {"scale", Scale},
        {"position and pitch", Position | Pitch},
        {"position, pitch and heading", Position | Pitch | Heading},
        {"everything", Position | Pitch | Heading | Scale},
    };
    // The parent's path: moves, pitches, turns, scales, all at once.
    const Pose path[] = {
        {150, 250, 310, 10, 20, 2},  {150, 250, 310, 45, 20, 2},   {150, 250, 310, 45, 135, 2},
        {-70, 40, 900, 80, 300, 0.5f}, {-70, 40, 900, -30, 10, 4}, {0, 0, 0, 0, 0, 1},
    };
    const Pose parentStart = {100, 200, 300, 10, 20, 2};
    const Pose start = {1, 2, 3, 40, 70, 1};
    for (const Case& c : cases) {
        State sub(nullptr, nullptr), parent(nullptr, nullptr);
        Set(parent, parentStart);
        Set(sub, start);
        // As the sub-window makes it, then locks each component in turn.
        WindowLock lock(nullptr, &sub, &parent, PoseForward | PoseReverse);
        for (uint32_t bit : {Position, Pitch, Heading, Scale})
            if (c.locks & bit) lock.Configure(bit, nullptr);
        ExpectPose(Get(sub), Following(c.locks, start, parentStart, parentStart), std::string(c.what) + ", when locked");
        const Pose held = Get(sub);
        int step = 0;
        for (const Pose& p : path) {
            const std::string what = std::string(c.what) + ", step " + std::to_string(step++);
            Set(parent, p);
            ExpectPose(Get(sub), Following(c.locks, held, parentStart, p), what);
            // A one-time copy re-takes the baselines, and a lock switched
            // off and on again takes fresh ones: neither moves the view.
            lock.Configure(lock.Flags(), nullptr);
            for (uint32_t bit : {Position, Pitch, Heading, Scale})
                if (c.locks & bit) {
                    lock.Suspend(bit);
                    lock.Configure(bit, nullptr);
                }
            ExpectPose(Get(sub), Following(c.locks, held, parentStart, p), what + ", re-locked");
        }
        // The coupling runs both ways: the user moving the sub-window's view
        // takes the parent's along by the same offsets.
        const Pose parentBefore = Get(parent), subBefore = Get(sub), moved = {5, 6, 7, 50, 80, 3};
        Set(sub, moved);
        ExpectPose(Get(parent), Following(c.locks, parentBefore, subBefore, moved),
                   std::string(c.what) + ", parent taken along");
    }
}

}  // namespace
