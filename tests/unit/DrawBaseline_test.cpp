// The drawing contract: the pass starts every object from the window's
// baseline, whatever an overlay or the object before it left, hands it the
// matrices it draws in, and an overlay's step leaves nothing behind; the
// pick pass draws each pickable inside the same contract.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DrawBaseline.h"
#include "core/DrawContext.h"
#include "core/InteractionEvent.h"
#include "core/PickHost.h"
#include "core/PickInteractor.h"
#include "core/TclHost.h"
#include "pose/PosableStateBase.h"
#include "pose/PoseState.h"
#include "scene/Object.h"
#include "scene/ObjectTypeRegistry.h"
#include "scene/Scene3D.h"
#include "GlTestContext.h"
#include "SceneFixture.h"

namespace {

// Changes most of what a draw can change and leaves it so: a thick unlit
// wireframe, flat, textured and alpha-tested, a depth test that always
// passes and does not write, a blend, a colour brighter than white (as the
// light handle's rod), a pushed matrix, the projection matrix current.
void MessUpState(GLuint texture) {
    glColor4f(2.4f, 2.4f, 1.8f, 0.5f);
    glLineWidth(7.0f);
    glPointSize(5.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glShadeModel(GL_FLAT);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glColorMaterial(GL_FRONT, GL_EMISSION);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(100.0, 0.0, 0.0);
    glMatrixMode(GL_PROJECTION);
}

// What the second object found when it drew.
struct Seen {
    std::vector<std::string> differences;
    double modelView[16] = {};
    double inScene[16] = {};
    double sceneMatrix[16] = {};
};

class ContractObject : public Object {
public:
    ContractObject(GLuint t, Seen* s) : Object(true, 0), texture(t), seen(s) {}
    const ObjectTypeRecord* GetTypeRecord() override { return &record; }
    void DrawInteractive(float, const DrawContext& context) override {
        if (seen) {
            seen->differences = context.baseline->Differences();
            glGetDoublev(GL_MODELVIEW_MATRIX, seen->modelView);
            context.EnterScene();
            glGetDoublev(GL_MODELVIEW_MATRIX, seen->inScene);
            for (int i = 0; i < 16; ++i) seen->sceneMatrix[i] = context.sceneMatrix[i];
        }
        MessUpState(texture);
    }
    bool DrawProgressive(int, const DrawContext& context) override {
        DrawInteractive(0.0f, context);
        return true;
    }
    static ObjectTypeRecord record;
    GLuint texture;
    Seen* seen;
};
ObjectTypeRecord ContractObject::record = {"ContractObject", "contract", nullptr, "{{Hide} hide }"};

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += w + "; ";
    return out;
}

class DrawContractGl : public SceneFixture {
protected:
    void SetUp() override {
        gl.reset(new GlTestContext(16));
        if (!gl->Ok()) GTEST_SKIP() << "no display for an OpenGL context";
        SceneFixture::SetUp();
        glGenTextures(1, &texture);
        context.baseline = &baseline;
        // The view the window sets up: the pass starts in a moved frame.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(1.0, 2.0, 3.0);
        glGetDoublev(GL_MODELVIEW_MATRIX, passMatrix);
    }
    void TearDown() override {
        if (!gl->Ok()) return;
        scene->RemoveObjects(nullptr, false);
        SceneFixture::TearDown();
        glDeleteTextures(1, &texture);
        gl.reset();
    }
    // Adds the object that messes up the state, then the one that looks,
    // placed at (10, 20, 30).
    void AddPair() {
        scene->AddObject(new ContractObject(texture, nullptr), nullptr);
        ContractObject* second = new ContractObject(texture, &seen);
        second->GetPosableState()->SetPosition(10.0f, 20.0f, 30.0f, PoseCurrentPosition);
        scene->AddObject(second, nullptr);
    }
    void ExpectSecondUnaffected(const char* pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(seen.differences.empty()) << Joined(seen.differences);
        // Its own frame: the pass's, moved by its pose; the scene's: the
        // pass's, which EnterScene loads.
        EXPECT_DOUBLE_EQ(seen.modelView[12], passMatrix[12] + 10.0);
        EXPECT_DOUBLE_EQ(seen.modelView[13], passMatrix[13] + 20.0);
        EXPECT_DOUBLE_EQ(seen.modelView[14], passMatrix[14] + 30.0);
        for (int i = 0; i < 16; ++i) {
            EXPECT_DOUBLE_EQ(seen.sceneMatrix[i], passMatrix[i]) << i;
            EXPECT_DOUBLE_EQ(seen.inScene[i], passMatrix[i]) << i;
        }
    }

    std::unique_ptr<GlTestContext> gl;
    GLuint texture = 0;
    DrawBaseline baseline = DrawBaseline::Window();
    DrawContext context;
    double passMatrix[16] = {};
    Seen seen;
};

TEST_F(DrawContractGl, EachObjectStartsFromTheBaselineInItsOwnFrame) {
    AddPair();
    // Left over from an overlay drawn outside any step.
    MessUpState(texture);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(passMatrix);
    scene->DrawObjects(context);
    ExpectSecondUnaffected("interactive");
    seen = Seen();
    scene->DrawObjectsProgressive(2, context);
    ExpectSecondUnaffected("progressive");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawContractGl, AnOverlaysStepLeavesNothingForTheNextPass) {
    AddPair();
    baseline.Apply();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(passMatrix);
    scene->DrawObjects(context);
    {
        DrawStep overlay(&baseline);
        EXPECT_TRUE(baseline.Differences().empty()) << Joined(baseline.Differences());
        MessUpState(texture);
    }
    EXPECT_TRUE(baseline.Differences().empty()) << Joined(baseline.Differences());
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    double after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(after[i], passMatrix[i]) << i;
    seen = Seen();
    scene->DrawObjects(context);
    ExpectSecondUnaffected("after the overlay");
}

// A window as the pick pass sees it: its view moves the model-view matrix
// by (0.25, 0.5), and its pick context is the one the last frame left
// (the scene matrix of another object, the baseline).
class PickWindow : public TclHost, public PickHost {
public:
    bool MakePickCurrent() override { return true; }
    void PreparePick(int) override {}
    bool BeginPickTransform() override {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(0.25, 0.5, 0.0);
        return true;
    }
    void EndPickTransform() override {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    const DrawContext& PickContext() override { return context; }
    void LockViewTo(Pickable*) override {}
    DrawContext context;
};

// What the second pickable found when it drew for the pick.
struct PickSeen {
    std::vector<std::string> differences;
    double modelView[16] = {};
    double sceneMatrix[16] = {};
    int picks = 0;
};

// Taken by a press of button 1.  The first leaves the state as MessUpState
// does (a wireframe among it, which misses a click inside a polygon); the
// second draws a filled square around the middle of the window, whose
// edges lie far outside the pick region, and records what it found.
class ContractPickable : public Pickable {
public:
    ContractPickable(GLuint t, PickSeen* s) : Pickable(PickOnButton(1, PickPress)), texture(t), seen(s) {}
    bool Picked(int, InteractionEvent*, const uint32_t*, int) override {
        if (seen) seen->picks += 1;
        return seen != nullptr;
    }
    void DrawForPick(const DrawContext& context) override {
        if (!seen) {
            MessUpState(texture);
            return;
        }
        seen->differences = context.baseline ? context.baseline->Differences() : std::vector<std::string>{"none"};
        glGetDoublev(GL_MODELVIEW_MATRIX, seen->modelView);
        for (int i = 0; i < 16; ++i) seen->sceneMatrix[i] = context.sceneMatrix[i];
        // Drawn in the view's frame, the square is 0.8 from the middle each way.
        glBegin(GL_QUADS);
        glVertex2d(-1.05, -1.3);
        glVertex2d(0.55, -1.3);
        glVertex2d(0.55, 0.3);
        glVertex2d(-1.05, 0.3);
        glEnd();
    }
    GLuint texture;
    PickSeen* seen;
};

TEST_F(DrawContractGl, EachPickableStartsFromTheBaselineWithItsMatrix) {
    PickWindow window;
    window.context.baseline = &baseline;
    window.context.sceneMatrix[12] = 100.0;
    PickSeen seen;
    ContractPickable first(texture, nullptr);
    ContractPickable second(texture, &seen);
    // Left over from an overlay drawn outside any step.
    MessUpState(texture);
    GLint depthsBefore[2] = {0, 0};
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthsBefore[0]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthsBefore[1]);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    InteractionEvent press;
    press.code = EV_INPUT | EV_PRESS | EV_BUTTON1;
    press.source = &window;
    press.x = viewport[2] / 2;
    press.y = viewport[3] / 2;
    EXPECT_EQ(PickInteractor::Instance().HandleEvent(press.code, &press), 1);

    EXPECT_EQ(seen.picks, 1);
    EXPECT_TRUE(seen.differences.empty()) << Joined(seen.differences);
    // The view's matrix, as the pickable found it and as it was handed.
    EXPECT_DOUBLE_EQ(seen.modelView[12], 0.25);
    EXPECT_DOUBLE_EQ(seen.modelView[13], 0.5);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(seen.sceneMatrix[i], seen.modelView[i]) << i;
    // The pick ends as it began: the stacks as deep, the state as found.
    GLint depthsAfter[2] = {0, 0};
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthsAfter[0]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthsAfter[1]);
    EXPECT_EQ(depthsAfter[0], depthsBefore[0]);
    EXPECT_EQ(depthsAfter[1], depthsBefore[1]);
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_LINE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
