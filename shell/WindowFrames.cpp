// Drawing one 3-D window's frames: full, progressive and stereo; see
// WindowFrames.h.
#include "shell/WindowFrames.h"

#include <GL/gl.h>
#include <cstdio>

#include "core/DrawBaseline.h"
#include "core/LongWork.h"
#include "core/ProgressiveTick.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/EyeBuffers.h"
#include "shell/FrontBufferCopy.h"
#include "shell/ToglAdapter.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"
#include "shell/WindowCamera.h"
#include "shell/ZEB_Cursor.h"
#include "shell/ZEB_Light.h"
#include "shell/Zb_Widgets.h"

// Draws a window in two stages that share frameState, dirty and progressiveDone. Full paints the
// back buffer, has it copied to the front and leaves the refinement open; Idle then waits a tick
// and lets progressive passes work until the scene reports that it is done. Setting dirty sends
// the next tick back to Full. Both stages draw between BeginView and EndView and refill the one
// drawContext for each pass, so a context returned earlier changes with the next call.
const DrawContext& WindowFrames::Context(int eye) {
    DrawContext& c = drawContext;
    Scene3D* scene = window.scene;
    c.host = &window.widget;
    c.eye = eye;
    c.dominantEye = TclHost::DominantEye;
    c.factor = scene ? scene->Governor().Factor() : 1.0f;
    c.width = window.widget.GetWidth();
    c.height = window.widget.GetHeight();
    c.hasView = window.camera.Geometry(c.view);
    c.view.widthPixels = c.width;
    c.pass += 1;
    // An eye outside 0 to 2 uses the mono labels: -1 gives labelLayouts[2].
    c.labels = &labelLayouts[eye >= 0 && eye <= 2 ? eye : 2];
    c.baseline = &window.baseline;
    return c;
}

const DrawContext& WindowFrames::PickContext() {
    Context(2);
    // Context has just set the labels, so they are taken out afterwards; the next call of Context
    // puts them back.
    drawContext.labels = nullptr;
    return drawContext;
}

bool WindowFrames::StereoAvailable() {
    if (stereoKnown < 0) stereoKnown = ToglAdapter::HasStereo(window.widget.GetTogl()) ? 1 : 0;
    return stereoKnown == 1;
}

int WindowFrames::EffectiveStereo() {
    if (ToglWindow::StereoFlag != 1) return 0;
    // Side by side needs no quad buffer: each eye takes half the viewport.
    if (StereoAvailable() || ToglWindow::SsStereoFlag == 1) return 1;
    // This runs several times for each frame, so the flag keeps the message to one for each
    // window.
    if (!stereoWarned) {
        stereoWarned = true;
        std::fprintf(stderr, "This display has no quad-buffer stereo; drawing in mono.\n");
    }
    return 0;
}

void WindowFrames::BeginView(unsigned buffer, bool clearDepth) {
    const unsigned physical = EyeBuffers::Physical(buffer, StereoAvailable());
    glDrawBuffer(physical);
    glReadBuffer(physical);
    if (clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
    ViewManager* view = window.camera.View();
    // The projection is set up before the matrices are pushed, so the pops in EndView bring back
    // the state from before ApplyViewTransform.
    view->SetupProjection(buffer, true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    view->ApplyViewTransform(true);
}

void WindowFrames::EndView() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    // The cached matrices belong to the transform just popped. Whatever unprojects points with
    // them must do so before EndView, as DrawOverlay does.
    window.camera.View()->InvalidateMatrices();
}

// Repaints the background of a front buffer where nothing nearer was drawn,
// then the sub-windows' anchors.
void WindowFrames::DrawOverlay(unsigned buffer) {
    BeginView(buffer, false);
    const bool front = EyeBuffers::IsFront(buffer);
    // BeginView cached the matrices that Unproject reads.
    if (front) {
        // Idle clears only the depth before refining, so old colours remain in the front buffer
        // where nothing is drawn any more. The background quad lies at depth 0.9999: it passes the
        // depth test where the depth is still the cleared 1.0 and fails behind nearer objects.
        // Depth writes are off so that the quad leaves the depths as they were.
        DrawStep step(&window.baseline);
        glDisable(GL_LIGHTING);
        const double width = window.widget.GetWidth();
        const double height = window.widget.GetHeight();
        const double corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
        double world[4][3];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            double p[3] = {corners[i][0], corners[i][1], 0.9999};
            // The first corner that cannot be unprojected ends the loop, and the quad is left out,
            // since world is then only partly filled.
            ok = window.camera.View()->Unproject(p, world[i]);
        }
        if (ok) {
            const float* background = ToglWindow::BackgroundColour;
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glColor4f(background[0], background[1], background[2], 1.0f);
            glBegin(GL_QUADS);
            for (const auto& w : world) glVertex3dv(w);
            glEnd();
        }
    }
    window.drawSubWindowAnchors();
    EndView();
    glFlush();
}

void WindowFrames::DrawOverlays(unsigned buffer) {
    // In stereo GL_BACK becomes GL_BACK_LEFT and then GL_BACK_RIGHT. A buffer that already names
    // one eye gets a single overlay.
    if (EffectiveStereo() && (buffer == GL_FRONT || buffer == GL_BACK)) {
        DrawOverlay(buffer == GL_FRONT ? GL_FRONT_LEFT : GL_BACK_LEFT);
        DrawOverlay(buffer == GL_FRONT ? GL_FRONT_RIGHT : GL_BACK_RIGHT);
        return;
    }
    DrawOverlay(buffer);
}

void WindowFrames::Full() {
    Togl* togl = window.widget.GetTogl();
    if (!togl) return;
    // No scene is drawn while a long load services events (an expose): the
    // window is marked and redrawn on the first idle tick after it.
    if (LongWork::Active()) {
        dirty = true;
        return;
    }
    ToglWindow::MakeCurrent(togl);
    // Returning before dirty is cleared keeps a requested redraw due, so the next idle tick tries
    // again.
    if (!ToglWindow::LastMakeCurrentOk()) return;
    Scene3D* scene = window.scene;
    const float* background = ToglWindow::BackgroundColour;
    glDrawBuffer(GL_BACK);
    glClearColor(background[0], background[1], background[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene) scene->ReleaseHighRes(&window.widget);
    progressiveDone = false;
    dirty = false;
    for (LabelLayout& labels : labelLayouts) labels.Clear();

    unsigned buffers[2];
    int count = EyeBuffers::FullRedraw(EffectiveStereo(), TclHost::DominantEye, buffers);
    for (int i = 0; i < count; ++i) {
        // The first eye uses the depth cleared above. The second needs its own clear, or the first
        // eye's depths would hide parts of its picture.
        BeginView(buffers[i], i > 0);
        window.camera.Light()->Apply();
        if (scene) scene->DrawObjects(Context(EyeBuffers::EyeOf(buffers[i])));
        EndView();
        if (scene && scene->Widgets().Shown() && window.widgets) window.widgets->Draw();
        DrawOverlays(buffers[i]);
    }
    frameState = FrameJustDrawn;
    // Side-by-side stereo without a quad buffer passes false here, as both eyes then lie in the
    // same buffer.
    FrontBufferCopy::Copy(window.widget.GetWidth(), window.widget.GetHeight(),
                          EffectiveStereo() && StereoAvailable());
    glDrawBuffer(GL_BACK);
    if (ToglWindow::OneEyedFlag == 1) ZEB_Cursor::Instance().Draw(&window.widget);
}

void WindowFrames::Idle() {
    if (progressiveDone && !dirty) return;
    if (window.camera.State()->isInContinuousChange() || dirty) {
        Full();
        return;
    }
    if (frameState == FrameJustDrawn) {
        frameState = FrameWaited;
        return;
    }
    Scene3D* scene = window.scene;
    if (!scene) {
        progressiveDone = true;
        return;
    }
    // When the slot is refused the state stays as it is, so the next tick asks again.
    if (!scene->AcquireHighRes(&window.widget)) return;
    ToglWindow::MakeCurrent(window.widget.GetTogl());
    if (!ToglWindow::LastMakeCurrentOk()) return;
    bool firstStep = false;
    // Only FrameWaited gets here, once after each full frame: the depth is cleared and the scene
    // starts its progressive drawing over. Later ticks go on from where the last one stopped.
    if (frameState != FrameRefining) {
        glDrawBuffer(GL_FRONT);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawBuffer(GL_BACK);
        glClear(GL_DEPTH_BUFFER_BIT);
        frameState = FrameRefining;
        firstStep = true;
        scene->RestartDraw();
    }
    if (ToglWindow::OneEyedFlag == 1) ZEB_Cursor::Instance().Restore(&window.widget);
    unsigned buffers[2];
    int eyes[2];
    int count = EyeBuffers::Progressive(EffectiveStereo(), TclHost::DominantEye, buffers, eyes);
    const bool allDone = ProgressiveTick::Run([&]() {
        bool done = true;
        for (int i = 0; i < count; ++i) {
            BeginView(buffers[i], false);
            window.camera.Light()->Apply();
            // The drawing call stands left of && so that each eye is drawn even when an earlier
            // one is unfinished; with answers false and true, done stays false.
            done = scene->DrawObjectsProgressive(eyes[i], Context(eyes[i])) && done;
            EndView();
            if (firstStep && scene->Widgets().Shown() && window.widgets) window.widgets->Draw();
            // The overlay waits for the objects, because its background would otherwise wipe out
            // parts of the full frame that are not yet refined.
            if (done) DrawOverlays(buffers[i]);
        }
        firstStep = false;
        return done;
    });
    glFlush();
    glDrawBuffer(GL_BACK);
    if (allDone) {
        progressiveDone = true;
        scene->ReleaseHighRes(&window.widget);
    }
    if (ToglWindow::OneEyedFlag == 1) ZEB_Cursor::Instance().Draw(&window.widget);
}

bool WindowFrames::RefineToEnd() {
    if (!window.widget.GetTogl() || LongWork::Active()) return false;
    Scene3D* scene = window.scene;
    // Each pass is one idle tick's worth; a scene refines in far fewer.
    for (int pass = 0; pass < 100000; ++pass) {
        if (progressiveDone && !dirty) return true;
        if (window.camera.State()->isInContinuousChange()) return false;
        // Idle needs the slot only when it is about to refine, so the test skips the ticks that
        // redraw or wait. Without it, a slot held elsewhere would keep this loop spinning to its
        // limit.
        if (scene && !dirty && frameState != FrameJustDrawn && !scene->AcquireHighRes(&window.widget)) return false;
        window.idle();
    }
    return progressiveDone && !dirty;
}
