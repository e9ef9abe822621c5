// The 3-D window: full and progressive drawing, stereo buffers and the
// window's interactors (its sub-commands are in Window3DCommands.cpp).
#include "shell/Window3D.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/LongWork.h"
#include "core/ProgressiveTick.h"
#include "core/TclWords.h"
#include "scene/Object.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/EyeBuffers.h"
#include "shell/FrontBufferCopy.h"
#include "shell/SubWindow.h"
#include "shell/ToglAdapter.h"
#include "shell/ViewChangeReport.h"
#include "shell/ViewNudger.h"
#include "shell/ZEB_Cursor.h"
#include "shell/ZEB_Light.h"
#include "shell/WindowMediator.h"
#include "shell/Zb_Widgets.h"
#include "shell/ZoomInteractor.h"

int Window3D::ViewMovesWithWindow = 0;

namespace {

bool windowCommandsRegistered = false;

}  // namespace


Window3D::Window3D(Window3D* p) : parent(p) {
    camera.Open(&width, &height, this, &StereoFlag, &SsStereoFlag);
}

Window3D::~Window3D() {
    if (scene) scene->ReleaseHighRes(this);
    // The script destroys the sub-windows' widgets; their destroy callbacks
    // delete the window objects, which leave this list then.
    for (SubWindow* sub : std::list<SubWindow*>(subWindows)) {
        std::string ident = ToglAdapter::Ident(sub->GetTogl());
        if (!ident.empty() && Interp && !Tcl_InterpDeleted(Interp)) EvalTclWords({"subwindowDestroy", ident});
    }
    for (SubWindow* sub : subWindows) sub->parent = nullptr;  // any left over outlive us

    if (WindowMediator::Instance) WindowMediator::Instance->RemoveWindow(this);
    // Before the view manager: they end their continuous change on its view.
    delete zoom;
    delete nudger;
    delete widgets;
    // The camera, a member, deletes the light and the view manager after.
}

Window3D* Window3D::FromToglWindow(ToglWindow* window) { return dynamic_cast<Window3D*>(window); }

void Window3D::AddSubWindow(SubWindow* window) {
    if (!window) window = new SubWindow(this, false);
    subWindows.push_back(window);
    ++listedSubWindowCount;
    ++shownSubWindowCount;
}

void Window3D::RemoveSubWindow(SubWindow* window) {
    if (overview == window) overview = nullptr;
    auto it = std::find(subWindows.begin(), subWindows.end(), window);
    if (it == subWindows.end()) return;
    subWindows.erase(it);
    --listedSubWindowCount;
}

void Window3D::AddObject(Object* object) {
    if (scene) scene->AddObject(object, Interp);
}

void Window3D::MainWindowSize(int& w, int& h) {
    const Window3D* top = this;
    while (top->parent) top = top->parent;
    w = top->width;
    h = top->height;
}

void Window3D::RebindViewState() {
    camera.RebindViewState();
    if (widgets) widgets->RefreshViewState();
}

void Window3D::PreparePick(int kind) { PrepareForPick(reinterpret_cast<void*>(static_cast<intptr_t>(kind))); }

void Window3D::DrawAnchor(Window3D* host) { camera.View()->DrawAnchorIn(host); }

void Window3D::DrawSubWindowAnchors() {
    for (SubWindow* sub : subWindows) {
        DrawStep step(&baseline);
        sub->DrawAnchor(this);
    }
}

void Window3D::MarkAnchorForPick() { camera.View()->MarkAnchorForPick(); }

const DrawContext& Window3D::BuildDrawContext(int eye) {
    DrawContext& c = drawContext;
    c.host = this;
    c.eye = eye;
    c.dominantEye = DominantEye;
    c.factor = scene ? scene->Governor().Factor() : 1.0f;
    c.width = width;
    c.height = height;
    c.hasView = camera.Geometry(c.view);
    c.view.widthPixels = width;
    c.pass += 1;
    c.labels = &labelLayouts[eye >= 0 && eye <= 2 ? eye : 2];
    c.baseline = &baseline;
    return c;
}

void Window3D::PrepareForPick(void* kindWord) { picking.Prepare(reinterpret_cast<intptr_t>(kindWord)); }

void Window3D::Run(int argc, char** argv) {
    ToglWindow::Run(argc, argv);
    if (!windowCommandsRegistered) {
        windowCommandsRegistered = true;
        RegisterWindowCommands();
        LinkVar("viewMovesWithWindow", &ViewMovesWithWindow, TCL_LINK_INT);
        EvalTcl("addOption {Subwindow Perspective Tracking} checkbutton {} viewMovesWithWindow");
    }
    if (camera.AddLight()) {
        MakeCurrent(togl);  // the widgets measure the viewport
        widgets = new (std::nothrow) Zb_Widgets(camera.View(), EV_BUTTON3, false);
        zoom = new (std::nothrow) ZoomInteractor(camera.View());
        nudger = new (std::nothrow) ViewNudger(camera.View());
        if (!widgets || !zoom || !nudger) {
            std::fprintf(stderr, "Out of memory for creating interactors!\n");
            std::exit(1);
        }
        // The window's own chain, head first: front ViewManager, Zb_Widgets;
        // chain the zoom interactor, the nudger, the window.
        mediator.Add(nudger, -1);
        mediator.Add(zoom, -1);
        mediator.FrontMediator()->Add(widgets, -1);
        mediator.FrontMediator()->Add(camera.View(), -1);
    }
    if (WindowMediator::Instance) WindowMediator::Instance->AddWindow(this);

    MakeCurrent(togl);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    baseline.Apply();
    camera.Light()->Setup();
    glMatrixMode(GL_PROJECTION);
    camera.View()->SetupProjectionForCurrentBuffer(true);
}

bool Window3D::StereoAvailable() {
    if (stereoKnown < 0) stereoKnown = ToglAdapter::HasStereo(togl) ? 1 : 0;
    return stereoKnown == 1;
}

int Window3D::EffectiveStereo() {
    if (StereoFlag != 1) return 0;
    // Side by side needs no quad buffer: each eye takes half the viewport.
    if (StereoAvailable() || SsStereoFlag == 1) return 1;
    if (!stereoWarned) {
        stereoWarned = true;
        std::fprintf(stderr, "This display has no quad-buffer stereo; drawing in mono.\n");
    }
    return 0;
}

void Window3D::Reshape() {
    ToglWindow::Reshape();
    camera.View()->InvalidateGeometry();
}

void Window3D::BeginView(unsigned buffer, bool clearDepth) {
    const unsigned physical = EyeBuffers::Physical(buffer, StereoAvailable());
    glDrawBuffer(physical);
    glReadBuffer(physical);
    if (clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
    camera.View()->SetupProjection(buffer, true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    camera.View()->ApplyViewTransform(true);
}

void Window3D::EndView() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    camera.View()->InvalidateMatrices();
}

// Repaints the background of a front buffer where nothing nearer was drawn,
// then the sub-windows' anchors.
void Window3D::DrawOverlay(unsigned buffer) {
    BeginView(buffer, false);
    const bool front = EyeBuffers::IsFront(buffer);
    // BeginView cached the matrices that Unproject reads.
    if (front) {
        DrawStep step(&baseline);
        glDisable(GL_LIGHTING);
        const double corners[4][2] = {{0, 0}, {double(width), 0}, {double(width), double(height)},
                                      {0, double(height)}};
        double world[4][3];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            double p[3] = {corners[i][0], corners[i][1], 0.9999};
            ok = camera.View()->Unproject(p, world[i]);
        }
        if (ok) {
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glColor4f(BackgroundColour[0], BackgroundColour[1], BackgroundColour[2], 1.0f);
            glBegin(GL_QUADS);
            for (const auto& w : world) glVertex3dv(w);
            glEnd();
        }
    }
    DrawSubWindowAnchors();
    EndView();
    glFlush();
}

void Window3D::DrawOverlays(unsigned buffer) {
    if (EffectiveStereo() && (buffer == GL_FRONT || buffer == GL_BACK)) {
        DrawOverlay(buffer == GL_FRONT ? GL_FRONT_LEFT : GL_BACK_LEFT);
        DrawOverlay(buffer == GL_FRONT ? GL_FRONT_RIGHT : GL_BACK_RIGHT);
        return;
    }
    DrawOverlay(buffer);
}

void Window3D::Display() {
    if (!togl) return;
    // No scene is drawn while a long load services events (an expose): the
    // window is marked and redrawn on the first idle tick after it.
    if (LongWork::Active()) {
        dirty = true;
        return;
    }
    MakeCurrent(togl);
    if (!LastMakeCurrentOk()) return;
    glDrawBuffer(GL_BACK);
    glClearColor(BackgroundColour[0], BackgroundColour[1], BackgroundColour[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene) scene->ReleaseHighRes(this);
    progressiveDone = false;
    dirty = false;
    for (LabelLayout& labels : labelLayouts) labels.Clear();

    unsigned buffers[2];
    int count = EyeBuffers::FullRedraw(EffectiveStereo(), DominantEye, buffers);
    for (int i = 0; i < count; ++i) {
        BeginView(buffers[i], i > 0);
        camera.Light()->Apply();
        if (scene) scene->DrawObjects(BuildDrawContext(EyeBuffers::EyeOf(buffers[i])));
        EndView();
        if (scene && scene->Widgets().Shown() && widgets) widgets->Draw();
        DrawOverlays(buffers[i]);
    }
    frameState = FrameJustDrawn;
    FrontBufferCopy::Copy(width, height, EffectiveStereo() && StereoAvailable());
    glDrawBuffer(GL_BACK);
    if (OneEyedFlag == 1) ZEB_Cursor::Instance().Draw(this);
}

void Window3D::IdleDisplay() {
    if (progressiveDone && !dirty) return;
    if (camera.State()->isInContinuousChange() || dirty) {
        Display();
        return;
    }
    if (frameState == FrameJustDrawn) {
        frameState = FrameWaited;
        return;
    }
    if (!scene) {
        progressiveDone = true;
        return;
    }
    if (!scene->AcquireHighRes(this)) return;
    MakeCurrent(togl);
    if (!LastMakeCurrentOk()) return;
    bool firstStep = false;
    if (frameState != FrameRefining) {
        glDrawBuffer(GL_FRONT);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawBuffer(GL_BACK);
        glClear(GL_DEPTH_BUFFER_BIT);
        frameState = FrameRefining;
        firstStep = true;
        scene->RestartDraw();
    }
    if (OneEyedFlag == 1) ZEB_Cursor::Instance().Restore(this);
    unsigned buffers[2];
    int eyes[2];
    int count = EyeBuffers::Progressive(EffectiveStereo(), DominantEye, buffers, eyes);
    const bool allDone = ProgressiveTick::Run([&]() {
        bool done = true;
        for (int i = 0; i < count; ++i) {
            BeginView(buffers[i], false);
            camera.Light()->Apply();
            done = scene->DrawObjectsProgressive(eyes[i], BuildDrawContext(eyes[i])) && done;
            EndView();
            if (firstStep && scene->Widgets().Shown() && widgets) widgets->Draw();
            if (done) DrawOverlays(buffers[i]);
        }
        firstStep = false;
        return done;
    });
    glFlush();
    glDrawBuffer(GL_BACK);
    if (allDone) {
        progressiveDone = true;
        scene->ReleaseHighRes(this);
    }
    if (OneEyedFlag == 1) ZEB_Cursor::Instance().Draw(this);
}

bool Window3D::RefineToEnd() {
    if (!togl || LongWork::Active()) return false;
    // Each pass is one idle tick's worth; a scene refines in far fewer.
    for (int pass = 0; pass < 100000; ++pass) {
        if (progressiveDone && !dirty) return true;
        if (camera.State()->isInContinuousChange()) return false;
        if (scene && !dirty && frameState != FrameJustDrawn && !scene->AcquireHighRes(this)) return false;
        IdleDisplay();
    }
    return progressiveDone && !dirty;
}

void Window3D::ReportViewChange(PoseMask mask) {
    std::string ident = ToglAdapter::Ident(togl);
    if (!scene || ident.empty()) return;
    ViewChangeReport::Tell(ident, *scene, *camera.State(), mask);
    if (mask & PoseScale) camera.View()->InvalidateFocus();
}

int Window3D::HandleEvent(uint32_t code, InteractionEvent* event) { return events.Handle(code, event); }

void Window3D::PostMenu(int x, int y) {
    EvalTclWords({"postSubToglMenu", ToglAdapter::Ident(togl), std::to_string(x), std::to_string(y),
                  std::string("entryconfigure {Restore Subwindows} -state ") +
                      (HasHiddenSubWindows() ? "active" : "disabled")});
}

bool Window3D::PointUnderPointer(InteractionEvent* event, double point[3], double* depth) {
    if (!event) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        double p[3] = {double(event->x), double(event->y), -1.0};
        if (camera.View()->Unproject(p, point)) {
            if (depth) *depth = p[2];
            return true;
        }
        if (attempt == 0) Display();
    }
    return false;
}
