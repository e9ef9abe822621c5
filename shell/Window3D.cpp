// The 3-D window: full and progressive drawing, stereo buffers, picking,
// notices and keys (its sub-commands are in Window3DCommands.cpp).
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
#include "pose/DottedAddress.h"
#include "scene/Object.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"
#include "scene/Scene3D.h"
#include "shell/EyeBuffers.h"
#include "shell/FrontBufferCopy.h"
#include "shell/SubWindow.h"
#include "shell/ToglAdapter.h"
#include "shell/ViewChangeReport.h"
#include "shell/ViewNudger.h"
#include "shell/WindowAnchor.h"
#include "shell/ZEB_Cursor.h"
#include "shell/WindowMediator.h"
#include "shell/ZEB_Light.h"
#include "shell/Zb_Widgets.h"
#include "shell/WindowNotices.h"
#include "shell/ZoomInteractor.h"

int Window3D::ViewMovesWithWindow = 0;

namespace {

bool windowCommandsRegistered = false;

}  // namespace


Window3D::Window3D(Window3D* p) : parent(p) {
    viewManager = new ViewManager(&width, &height, this, &StereoFlag, &SsStereoFlag);
    viewState = viewManager->GetViewState();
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
    delete light;
    delete viewManager;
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
    viewState = viewManager->GetViewState();
    if (widgets) widgets->RefreshViewState();
}

void Window3D::PreparePick(int kind) { PrepareForPick(reinterpret_cast<void*>(static_cast<intptr_t>(kind))); }

bool Window3D::MakePickCurrent() {
    if (!togl) return false;
    MakeCurrent(togl);
    return LastMakeCurrentOk();
}

bool Window3D::BeginPickTransform() {
    if (!viewManager) return false;
    viewManager->BeginPickTransform(false);
    return true;
}

void Window3D::EndPickTransform() {
    if (!viewManager) return;
    viewManager->EndPickTransform();
    // The matrices cached during the pick hold the pick region: the next
    // projection of a point takes them afresh.
    viewManager->InvalidateGeometry();
}

void Window3D::DrawAnchor(Window3D* host) { viewManager->DrawAnchorIn(host); }

void Window3D::DrawSubWindowAnchors() {
    for (SubWindow* sub : subWindows) {
        DrawStep step(&baseline);
        sub->DrawAnchor(this);
    }
}

void Window3D::MarkAnchorForPick() { viewManager->MarkAnchorForPick(); }

void Window3D::LockViewTo(Pickable* picked) {
    if (Object* object = dynamic_cast<Object*>(picked))
        if (viewManager) viewManager->LockToObject(object, -1);
}

namespace {
// The view geometry of a view manager; false until it has its corner rays.
bool ViewGeometryOf(ViewManager* vm, ViewGeometry& v) {
    if (!vm) return false;
    v.pixelSize = vm->GetPixelSize();
    v.ratioB = vm->GetGeometryRatioB();
    for (int i = 0; i < 8; ++i) {
        const double* c = vm->GetCornerRay(i);
        if (!c) return false;
        for (int k = 0; k < 3; ++k) v.corners[i][k] = c[k];
    }
    v.determinantA = vm->GetVolumeDeterminantA();
    v.determinantB = vm->GetVolumeDeterminantB();
    const double* pos = vm->GetViewPosition();
    for (int k = 0; k < 3; ++k) v.position[k] = pos ? pos[k] : 0.0;
    const double* eye = vm->GetEyePoint();
    if (eye) {
        for (int k = 0; k < 3; ++k) v.eye[k] = eye[k];
    } else {
        // Without a drawn centre the eye lies above the centre of interest.
        for (int k = 0; k < 3; ++k) v.eye[k] = v.position[k];
        v.eye[2] += v.ratioB;
    }
    PosableStateBase* viewState = vm->GetViewState();
    const float* angles = viewState ? viewState->GetAngles(PoseCurrentOrientation) : nullptr;
    v.pitch = angles ? angles[0] : 0.0;
    v.heading = angles ? angles[1] : 0.0;
    return true;
}
}  // namespace

const DrawContext& Window3D::BuildDrawContext(int eye) {
    DrawContext& c = drawContext;
    c.host = this;
    c.eye = eye;
    c.dominantEye = DominantEye;
    c.factor = scene ? scene->Governor().Factor() : 1.0f;
    c.width = width;
    c.height = height;
    c.hasView = ViewGeometryOf(viewManager, c.view);
    c.view.widthPixels = width;
    c.pass += 1;
    c.labels = &labelLayouts[eye >= 0 && eye <= 2 ? eye : 2];
    c.baseline = &baseline;
    return c;
}

const DrawContext& Window3D::PickContext() {
    BuildDrawContext(2);
    // A pick draws no labels to the screen: they take no place.
    drawContext.labels = nullptr;
    return drawContext;
}

void Window3D::PrepareForPick(void* kindWord) {
    intptr_t kind = reinterpret_cast<intptr_t>(kindWord);
    if (kind == 2) {
        // Only the anchors shown in this window take part in this pick.
        WindowAnchor::FlipPickParity();
        for (SubWindow* sub : subWindows) sub->MarkAnchorForPick();
    }
    if (kind == 1 && scene) scene->ClearObjectInfo();
}

void Window3D::Run(int argc, char** argv) {
    ToglWindow::Run(argc, argv);
    if (!windowCommandsRegistered) {
        windowCommandsRegistered = true;
        RegisterWindowCommands();
        LinkVar("viewMovesWithWindow", &ViewMovesWithWindow, TCL_LINK_INT);
        EvalTcl("addOption {Subwindow Perspective Tracking} checkbutton {} viewMovesWithWindow");
    }
    if (!light) {
        light = new ZEB_Light(viewState);
        DottedAddress* node = viewState->GetAddress();
        if (node) {
            if (viewManager->GetPerspectiveState() && viewManager->GetPerspectiveState()->GetAddress())
                node->AddChild(viewManager->GetPerspectiveState()->GetAddress());
            if (viewManager->GetObjectLock() && viewManager->GetObjectLock()->GetAddress())
                node->AddChild(viewManager->GetObjectLock()->GetAddress());
            // A sub-window's coupling to its parent is named below its view
            // too, so "Window.sub0.lockToParent" finds it.
            if (viewManager->GetParentLock() && viewManager->GetParentLock()->GetAddress())
                node->AddChild(viewManager->GetParentLock()->GetAddress());
        }
        MakeCurrent(togl);  // the widgets measure the viewport
        widgets = new (std::nothrow) Zb_Widgets(viewManager, EV_BUTTON3, false);
        zoom = new (std::nothrow) ZoomInteractor(viewManager);
        nudger = new (std::nothrow) ViewNudger(viewManager);
        if (!widgets || !zoom || !nudger) {
            std::fprintf(stderr, "Out of memory for creating interactors!\n");
            std::exit(1);
        }
        // The window's own chain, head first: front ViewManager, Zb_Widgets;
        // chain the zoom interactor, the nudger, the window.
        mediator.Add(nudger, -1);
        mediator.Add(zoom, -1);
        mediator.FrontMediator()->Add(widgets, -1);
        mediator.FrontMediator()->Add(viewManager, -1);
    }
    if (WindowMediator::Instance) WindowMediator::Instance->AddWindow(this);

    MakeCurrent(togl);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    baseline.Apply();
    light->Setup();
    glMatrixMode(GL_PROJECTION);
    viewManager->SetupProjectionForCurrentBuffer(true);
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
    viewManager->InvalidateGeometry();
}

void Window3D::BeginView(unsigned buffer, bool clearDepth) {
    const unsigned physical = EyeBuffers::Physical(buffer, StereoAvailable());
    glDrawBuffer(physical);
    glReadBuffer(physical);
    if (clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
    viewManager->SetupProjection(buffer, true);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    viewManager->ApplyViewTransform(true);
}

void Window3D::EndView() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    viewManager->InvalidateMatrices();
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
            ok = viewManager->Unproject(p, world[i]);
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
        light->Apply();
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
    if (viewState->isInContinuousChange() || dirty) {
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
            light->Apply();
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
        if (viewState->isInContinuousChange()) return false;
        if (scene && !dirty && frameState != FrameJustDrawn && !scene->AcquireHighRes(this)) return false;
        IdleDisplay();
    }
    return progressiveDone && !dirty;
}

void Window3D::ReportViewChange(PoseMask mask) {
    std::string ident = ToglAdapter::Ident(togl);
    if (!scene || ident.empty()) return;
    ViewChangeReport::Tell(ident, *scene, *viewState, mask);
    if (mask & PoseScale) viewManager->InvalidateFocus();
}

int Window3D::HandleEvent(uint32_t code, InteractionEvent* event) {
    if (code & EV_APPLICATION) {
        if (code == EventCode::ObjectAdded()) {
            progressiveDone = false;
        } else if (code == EventCode::SceneChanged()) {
            Display();
        } else if (code == EventCode::PosableChanged() || code == EventCode::SubWindowChanged()) {
            dirty = true;
        } else if (code == EventCode::ViewChanged()) {
            dirty = true;
            ReportViewChange(event ? static_cast<PoseMask>(event->datum2) : 0);
            return 1;
        }
        return ToglWindow::HandleEvent(code, event);
    }
    if (code == IdleTick) {
        IdleDisplay();
        return 0;
    }
    if ((code & EV_KEYPRESS) && event) {
        switch (event->datum1) {
        case 'f':
            if (scene) scene->FuseGutms(nullptr);
            return 1;
        case 'F':
            FrameView(nullptr, false);
            return 1;
        case 'h':
            // Home: the view returns to its home pose, the indicator follows.
            if (widgets)
                widgets->HomeView();
            else
                viewState->setPoseInfoFromTo(PoseHome | PoseAllComponents, PoseCurrent | PoseAllComponents);
            dirty = true;
            return 1;
        case 'm': {
            double point[3];
            if (PointUnderPointer(event, point, nullptr)) {
                const double measure = viewManager->DepthMeasure(point);
                std::printf("%f\n", measure);
                WindowNotices::Status(WindowNotices::PixelSizeText(measure));
            } else {
                WindowNotices::Status("Pixel size: nothing under the pointer");
            }
            std::fflush(stdout);
            return 1;
        }
        case 's':
            // Toggled as every window does; the status line says what it
            // became, and why a stereo asked for is not drawn.
            ToglWindow::HandleEvent(code, event);
            WindowNotices::Status(
                WindowNotices::StereoText(StereoFlag == 1, StereoAvailable(), SsStereoFlag == 1));
            return 1;
        case 'w':
            if (scene) scene->Widgets().Toggle();
            dirty = true;
            WindowEventMediator().PostEvent(EventCode::SceneChanged());
            return 1;
        default:
            break;
        }
    }
    if ((code & EV_PRESS) && (code & EV_BUTTON3)) {
        if (Object::SelectedObject)
            Object::SelectedObject->PostMenu(event);
        else if (event)
            PostMenu(event->x, event->y);
        return 1;
    }
    return ToglWindow::HandleEvent(code, event);
}

void Window3D::PostMenu(int x, int y) {
    EvalTclWords({"postSubToglMenu", ToglAdapter::Ident(togl), std::to_string(x), std::to_string(y),
                  std::string("entryconfigure {Restore Subwindows} -state ") +
                      (HasHiddenSubWindows() ? "active" : "disabled")});
}

bool Window3D::PointUnderPointer(InteractionEvent* event, double point[3], double* depth) {
    if (!event) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        double p[3] = {double(event->x), double(event->y), -1.0};
        if (viewManager->Unproject(p, point)) {
            if (depth) *depth = p[2];
            return true;
        }
        if (attempt == 0) Display();
    }
    return false;
}
