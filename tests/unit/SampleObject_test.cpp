// The sample object: its reader, its turning and trail, and progress by the
// dominant eye.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <string>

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
#include "TestInterp.h"
#include "shell/ViewManager.h"
#include "TestFiles.h"

TEST(SampleObject, ReaderTakesTheLineAfterTheTitle) {
    ScratchDir dir;
    struct Case {
        const char* text;
        double g[3];
    } cases[] = {
        {"any title\n1000.5 2000.25 -3\n", {1000.5, 2000.25, -3}},
        {"BEGIN SAMPLE 1.0\n1 2\n3\n", {1, 2, 3}},
        {"title only\n", {0, 0, 0}},
        {"title\n7\n", {7, 0, 0}},
        // Numbers that are not finite would misplace the whole scene.
        {"title\nnan 2 3\n", {0, 2, 3}},
        {"title\n1e39 2 -inf\n", {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SampleObject s;
        s.SetFilePath(dir.Write("t.sample", c.text).c_str());
        EXPECT_EQ(s.Read(), 0) << c.text;
        double g[3];
        s.GetGeoRef(g);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(g[i], c.g[i]) << c.text;
    }
}

TEST(SampleObject, TurnsAlongItsMoveAndLeavesATrail) {
    SampleObject s;
    PosableStateBase* state = s.GetPosableState();
    ASSERT_NE(state, nullptr);
    state->SetPosition(0, 10, 0, PoseCurrentPosition);
    const float* a = state->GetAngles(PoseCurrentOrientation);
    EXPECT_FLOAT_EQ(a[0], 0.0f);  // pitch
    EXPECT_FLOAT_EQ(a[1], 0.0f);  // heading: +y
    EXPECT_EQ(s.GetTrail().GetCount(), 1);
    EXPECT_FLOAT_EQ(s.History(9)[1], 10.0f);

    // The mean of the history is now (0, 1, 0): moving to (10, 1, 0) faces +x.
    state->SetPosition(10, 1, 0, PoseCurrentPosition);
    EXPECT_NEAR(state->GetAngles(PoseCurrentOrientation)[1], 90.0f, 1e-4);
    // Climbing pitches the nose down (negative pitch).
    state->SetPosition(10, 1, 50, PoseCurrentPosition);
    EXPECT_LT(state->GetAngles(PoseCurrentOrientation)[0], 0.0f);
    EXPECT_EQ(s.GetTrail().GetCount(), 3);

    // Orientation or scale alone adds nothing to the trail or the history.
    float before[3] = {s.History(9)[0], s.History(9)[1], s.History(9)[2]};
    state->SetPitchHeading(5, 5, PoseCurrentOrientation);
    state->SetScale(2, PoseCurrentScale);
    EXPECT_EQ(s.GetTrail().GetCount(), 3);
    EXPECT_FLOAT_EQ(s.History(9)[2], before[2]);
}

TEST(SampleObject, ProgressFollowsTheDominantEye) {
    TestInterp host;
    Tcl_Interp* interp = host;
    Tcl_SetVar(interp, "dominantEye", "1", TCL_GLOBAL_ONLY);
    SampleObject s;
    EXPECT_TRUE(s.DrawProgressive(0, DrawContext()));
    EXPECT_EQ(s.GetProgress(), 0);
    EXPECT_TRUE(s.DrawProgressive(1, DrawContext()));
    EXPECT_EQ(s.GetProgress(), 1);
    EXPECT_TRUE(s.DrawProgressive(2, DrawContext()));
    EXPECT_EQ(s.GetProgress(), 1);
    s.RestartDraw();
    EXPECT_EQ(s.GetProgress(), 0);
}
