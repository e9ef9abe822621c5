// The camera of a 3-D window; see ViewManager.h.
#include "shell/ViewManager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/InputMediator.h"
#include "core/TclHost.h"
#include "scene/Object.h"
#include "pose/PosableStateLock.h"
#include "pose/PoseState.h"

// Null until something sets it, and a view built while it is null has no anchor for its whole
// life. It must therefore be set before the views that need one are constructed.
ViewAnchor* (*ViewManager::AnchorFactory)(ViewManager*, ViewHost*) = nullptr;

namespace {
// One factor shared by every view. ApplyViewTransform scales z by it, so a change makes the cached
// geometry of all views stale, not just that of one.
float heightExaggeration = 1.0f;

// The sub-window's coupling to its parent's view; CopyComponent needs its
// forced propagation.
class ParentViewLock : public WindowLock {
public:
    using WindowLock::WindowLock;
    using WindowLock::Propagate;
};

// Twice the signed area in x-y of the triangle P, Q, R.
double TwiceArea(const double* p, const double* q, const double* r) {
    // The sign gives the winding: P (0,0), Q (1,0), R (0,1) yields 1, twice the area of 0.5, and
    // swapping Q and R yields -1. Points in line give 0.
    return p[0] * (q[1] - r[1]) + q[0] * (r[1] - p[1]) + r[0] * (p[1] - q[1]);
}
}  // namespace

// The size and the stereo switches are kept as pointers and read at each use, so the variables
// behind them must outlive the view. The base class starts without a state and receives the view
// state in the body.
ViewManager::ViewManager(int* width, int* height, ViewHost* window, int* stereoFlag,
                         int* sideBySideFlag)
    : Interactor(1),
      PosableStateUser(nullptr),
      window(window),
      width(width),
      height(height),
      currentBuffer(GL_BACK),
      eyeBuffer(GL_FRONT),
      stereoFlag(stereoFlag),
      sideBySideFlag(sideBySideFlag) {
    WindowPoseState::SetHeightExaggerationSource(&ViewManager::GetHeightExaggeration);
    viewState = new WindowPoseState(this, this, nullptr, OrientationEuler);
    state = viewState;
    perspectiveState = new WindowPoseState(this, this, "perspective", OrientationEuler);

    // Without a parent window, or with one that has no view manager yet, lockToParent is not
    // created, and the parent-lock methods below do nothing or answer 0.
    ViewHost* parent = window ? window->ParentView() : nullptr;
    ViewManager* parentView = parent ? parent->GetViewManager() : nullptr;
    if (parentView) {
        lockToParent = new ParentViewLock(this, viewState, parentView->viewState,
                                      PoseForward | PoseReverse);
        lockToParent->SetAddress("lockToParent", true);
    }
    lockToObject = new PosableStateLock(this, nullptr, nullptr, 0);
    lockToObject->SetMinimumParticipants(1);
    lockToObject->SetAddress("lockToObject", true);

    if (AnchorFactory) anchor = AnchorFactory(this, window);
    // Runs after lockToObject is made, because Reset ends in Unlock, which uses that coupling
    // without a null test.
    Reset();
    // The window hears of view changes only once its camera exists.
    announce = true;
}

ViewManager::~ViewManager() {
    // The couplings go first, while the states they hold still exist.
    delete lockToObject;
    delete lockToParent;
    delete anchor;
    // The base class holds only the view state in its state member, so the perspective state has
    // to be deleted here.
    delete perspectiveState;
    // The PosableStateUser part deletes the view state.
}

// Clears the pose, returns to the back buffer, couples the view to its parent in both directions
// again and releases any locked object.
void ViewManager::Reset() {
    viewState->unsetPoseInfo(PoseEverything);
    currentBuffer = GL_BACK;
    eyeBuffer = GL_FRONT;
    if (lockToParent) {
        lockToParent->Reset();
        lockToParent->Configure(PoseForward | PoseReverse, nullptr);
    }
    Unlock();
}

// Both switches must be exactly 1; a missing pointer or another value counts as off.
bool ViewManager::IsStereoSideBySide() const {
    return stereoFlag && sideBySideFlag && *stereoFlag == 1 && *sideBySideFlag == 1;
}

// Returns true only for a left or right buffer, when the caller must set the viewport. For other
// buffers vp holds the whole widget, but SetupProjection leaves the current GL viewport alone.
// Side by side in a widget 801 wide, the left eye gets columns 0 to 399, the right one 400 to 799,
// and the odd last column stays unused.
bool ViewManager::EyeViewport(DrawBuffer buffer, int width, int height, bool sideBySide,
                              double eyeHalfSeparation, int vp[4], double& eyeX,
                              DrawBuffer& eye) {
    vp[0] = 0;
    vp[1] = 0;
    vp[2] = width;
    vp[3] = height;
    if (buffer == GL_FRONT_LEFT || buffer == GL_BACK_LEFT) {
        eye = GL_FRONT_LEFT;
        eyeX = -eyeHalfSeparation;
        if (sideBySide) vp[2] = width / 2;
        return true;
    }
    if (buffer == GL_FRONT_RIGHT || buffer == GL_BACK_RIGHT) {
        eye = GL_FRONT_RIGHT;
        eyeX = eyeHalfSeparation;
        if (sideBySide) {
            vp[0] = width / 2;
            vp[2] = width / 2;
        }
        return true;
    }
    eye = GL_FRONT;
    eyeX = 0.0;
    return false;
}

// Another buffer may mean another eye position and viewport, so all values derived from the old
// projection are dropped before the new one is built. The pose is not applied here;
// ApplyViewTransform has to follow.
void ViewManager::SetupProjection(DrawBuffer buffer, bool loadIdentity) {
    if (buffer != currentBuffer) {
        geometryValid = false;
        focusValid = false;
        cornersValid = false;
    }
    currentBuffer = buffer;
    int vp[4];
    double eyeX = 0.0;
    bool sideBySide = sideBySideFlag && *sideBySideFlag == 1;
    if (EyeViewport(buffer, *width, *height, sideBySide, eyeHalfSeparation, vp, eyeX, eyeBuffer))
        glViewport(vp[0], vp[1], vp[2], vp[3]);
    Frustum(eyeX, 0.0, eyeDistance, loadIdentity);
}

void ViewManager::SetupProjectionForCurrentBuffer(bool loadIdentity) {
    SetupProjection(currentBuffer, loadIdentity);
}

// Works on its arguments alone, without GL. The half size goes to the shorter side of the picture
// and the other side grows with the aspect: 800 by 400 with a half size of 1 gives halfW 2 and
// halfH 1. A height of 0 is taken as aspect 1, so nothing is divided by zero.
FrustumSpec ViewManager::ComputeFrustum(double ex, double ey, double ez, int width, int height,
                                        bool stereoSideBySide, double screenHalfSize,
                                        double farDistance, double focusDepth,
                                        const MoveWithWindow& move) {
    double aspect = height != 0 ? static_cast<double>(width) / height : 1.0;
    // The width is that of the whole widget, while each eye gets half of it: 800 by 400 side by
    // side gives aspect 1 for each eye.
    if (stereoSideBySide) aspect /= 2.0;
    if (aspect <= 0.0) aspect = 1.0;  // a widget of no width still gets a volume
    double halfW, halfH;
    if (aspect > 1.0) {
        halfW = aspect * screenHalfSize;
        halfH = screenHalfSize;
    } else {
        halfW = screenHalfSize;
        halfH = screenHalfSize / aspect;
    }
    if (move.enabled) {
        ex -= move.dx * (move.mainWidth / halfW);
        ey -= move.dy * (move.mainHeight / halfH);
        double side = aspect > 1.0 ? height : width;
        // This changes the near plane, the far plane and the z translation together, since all
        // three are computed from ez below. A side of 0 leaves ez as it was.
        if (side > 0) ez = ez * screenHalfSize / side;
    }
    FrustumSpec f;
    // The bounds move against the eye while the width stays: halfW 2 and ex 0.5 give -2.5 to 1.5.
    // The translation below moves the scene by the same -0.5, so points on the near plane appear
    // at the same place for both eyes, and depth shows as a difference between them.
    f.left = -halfW - ex;
    f.right = halfW - ex;
    f.bottom = ey - halfH;
    f.top = ey + halfH;
    // glFrustum needs 0 < near < far. The far plane lies farDistance beyond the near one, which is
    // why SetFarDistance refuses values that are not positive.
    f.nearPlane = ez;
    f.farPlane = ez + farDistance;
    // The y offset enters with the opposite sign of the x offset, as it does
    // in the bounds.
    f.translate[0] = -ex;
    f.translate[1] = ey;
    f.translate[2] = -ez - focusDepth;
    return f;
}

// Multiplies the volume onto the projection matrix; without loadIdentity it adds to whatever the
// caller has loaded there. Leaves GL in model-view matrix mode.
void ViewManager::Frustum(double ex, double ey, double ez, bool loadIdentity) {
    MoveWithWindow move;
    if (window && window->PerspectiveFollowsWindow()) {
        int mainW = 0, mainH = 0;
        window->MainWindowSize(mainW, mainH);
        move.enabled = true;
        // The offset in pixels between the centre of this window and that of the main window: x
        // 100 and width 300 against a main width of 400 gives 100 + 150 - 200 = 50.
        move.dx = window->ViewScreenX(true) + *width / 2 - mainW / 2;
        move.dy = window->ViewScreenY(true) + *height / 2 - mainH / 2;
        move.mainWidth = mainW;
        move.mainHeight = mainH;
    }
    FrustumSpec f = ComputeFrustum(ex, ey, ez, *width, *height, IsStereoSideBySide(),
                                   screenHalfSize, farDistance, focusDepth, move);
    glMatrixMode(GL_PROJECTION);
    if (loadIdentity) glLoadIdentity();
    glFrustum(f.left, f.right, f.bottom, f.top, f.nearPlane, f.farPlane);
    // Kept in the member because ComputeFocus divides the same scale out again.
    perspectiveScale = perspectiveState->GetScale(PoseCurrentScale);
    glScaled(perspectiveScale, perspectiveScale, perspectiveScale);
    glTranslated(f.translate[0], f.translate[1], f.translate[2]);
    glMatrixMode(GL_MODELVIEW);
}

// The pose goes on the projection matrix, after SetupProjection has put the volume there. The
// height scale is multiplied in last and so acts on points first: heights are stretched along the
// scene's z, whatever way the view is turned. With cache set, the resulting matrices and viewport
// are read back for Project and Unproject.
void ViewManager::ApplyViewTransform(bool cache) {
    glMatrixMode(GL_PROJECTION);
    viewState->Apply();
    glScaled(1.0, 1.0, heightExaggeration);
    glMatrixMode(GL_MODELVIEW);
    if (cache) {
        matricesValid = true;
        glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelViewMatrix);
        glGetIntegerv(GL_VIEWPORT, viewport);
        viewportValid = true;
    } else {
        matricesValid = false;
    }
}

// Saves both matrices and sets up the view as for drawing, filling the matrix cache on the way.
// Each call needs its EndPickTransform. OpenGL guarantees only two levels on the projection stack,
// so pairs must not be nested.
void ViewManager::BeginPickTransform(bool loadIdentity) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (loadIdentity) glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    SetupProjectionForCurrentBuffer(loadIdentity);
    ApplyViewTransform(true);
}

// Clearing matricesValid only makes the next ComputeGeometry read the matrices again. The arrays
// keep their values, and Project and Unproject go on using them after this call.
void ViewManager::EndPickTransform() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    matricesValid = false;
}

// Needs the window's GL context to be current. The viewport is set to the whole widget while the
// matrices are captured and then put back, so a call in the middle of drawing does not disturb it.
void ViewManager::ComputeGeometry() {
    double s = viewState->GetScale(PoseCurrentScale);
    perspectiveScale = perspectiveState->GetScale(PoseCurrentScale);
    GLint saved[4];
    glGetIntegerv(GL_VIEWPORT, saved);
    glViewport(0, 0, *width, *height);
    // Side by side, both eyes share the one front buffer of a visual that
    // may have no left and right ones: asking for those is a GL error that
    // stays pending until someone reads it (a picture save did).
    glReadBuffer(IsStereoSideBySide() ? static_cast<DrawBuffer>(GL_FRONT) : eyeBuffer);
    if (!matricesValid) {
        // Nothing is drawn between the two calls; the pair runs only to fill the cached matrices
        // and viewport.
        BeginPickTransform(true);
        EndPickTransform();
    }
    glViewport(saved[0], saved[1], saved[2], saved[3]);
    int minSide = std::min(*width, *height);
    // A view scale of 0 (or an empty widget) keeps the last values.
    if (s != 0.0 && minSide > 0) {
        viewDistance = eyeDistance / s;
        // Scene units per pixel along the shorter side: half size 1, a shorter side of 400 and
        // scale 0.5 give 2 / (400 * 0.5) = 0.01.
        pixelSize = 2.0 * screenHalfSize / (minSide * s);
    }
    geometryValid = true;
}

// Leaves the focus points marked valid; a caller that wants those dropped too also calls
// InvalidateFocus.
void ViewManager::InvalidateGeometry() {
    geometryValid = false;
    viewportValid = false;
    cornersValid = false;
}

void ViewManager::InvalidateFocus() { focusValid = false; }

// Without compute it only answers what is already cached, or null. The pointer leads to a member,
// so a later computation overwrites the numbers behind it.
const int* ViewManager::GetViewport(bool compute) {
    if (compute && !geometryValid) ComputeGeometry();
    return viewportValid ? viewport : nullptr;
}

double ViewManager::GetViewDistance() {
    if (!geometryValid) ComputeGeometry();
    return viewDistance;
}

double ViewManager::GetPixelSize() {
    if (!geometryValid) ComputeGeometry();
    return pixelSize;
}

double ViewManager::GetGeometryRatioA() {
    double s = viewState->GetScale(PoseCurrentScale);
    return s != 0.0 ? focusDepthRatio / s : 0.0;
}

double ViewManager::GetGeometryRatioB() {
    double s = viewState->GetScale(PoseCurrentScale);
    return s != 0.0 ? eyeToFocus / s : 0.0;
}

// Takes x and y in pixels from the top left, and a depth. A depth in [0, 1) is used as given; any
// other value, NaN included, asks for the depth buffer at that pixel, and the depth found is
// written back to point[2]. Returns false when there is nothing to hit.
bool ViewManager::Unproject(double point[3], double out[3]) {
    if (!geometryValid) ComputeGeometry();
    double x = point[0];
    double glY = viewport[3] - point[1];
    double depth = point[2];
    if (!(depth >= 0.0 && depth < 1.0)) {
        // A point off the viewport (or not a number: a view position
        // projected from a non-finite one) has no pixel to read.
        if (!(x >= viewport[0] && x < viewport[0] + viewport[2] && glY >= viewport[1] &&
              glY < viewport[1] + viewport[3]))
            return false;
        int px = static_cast<int>(x);
        int py = static_cast<int>(glY);
        // Starts at the far plane, so a read that fails and stores nothing counts as a miss.
        GLfloat d = 1.0f;
        // glReadPixels itself ignores the matrices. The pair refreshes the cached ones, so that
        // gluUnProject below works with the current view.
        BeginPickTransform(true);
        glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        EndPickTransform();
        if (d >= 1.0f) return false;
        // The depth belongs to the whole pixel, so its centre is used: x 10.7 becomes 10.5. The
        // caller's x and y are not changed.
        x = px + 0.5;
        glY = py + 0.5;
        depth = d;
        point[2] = d;
    }
    return gluUnProject(x, glY, depth, modelViewMatrix, projectionMatrix, viewport, &out[0],
                        &out[1], &out[2]) == GL_TRUE;
}

// The counterpart of Unproject: y again counts from the top, and out[2] is the window depth, so a
// result with a depth in [0, 1) can be handed back to Unproject.
bool ViewManager::Project(const double point[3], double out[3]) {
    if (!geometryValid) ComputeGeometry();
    if (gluProject(point[0], point[1], point[2], modelViewMatrix, projectionMatrix, viewport,
                   &out[0], &out[1], &out[2]) != GL_TRUE)
        return false;
    out[1] = viewport[3] - out[1];
    return true;
}

// Cached until StateChanged reports a new current position; a state without a position reads as
// the origin.
const double* ViewManager::GetViewPosition() {
    if (!viewPositionValid) {
        const float* p = viewState->GetPosition(PoseCurrentPosition);
        for (int i = 0; i < 3; ++i) viewPosition[i] = p ? p[i] : 0.0;
        viewPositionValid = true;
    }
    return viewPosition;
}

void ViewManager::ComputeFocus() {
    const double* v = GetViewPosition();
    double centre[3] = {*width / 2.0, *height / 2.0, 0.0};
    double s[3];
    // Set before the outcome is known, so a failed attempt is not repeated at each query but only
    // after the next invalidation.
    focusValid = true;
    focusAvailable = Unproject(centre, s);
    if (!focusAvailable) return;
    // Computed after Unproject, which brings perspectiveScale up to date when the geometry was
    // stale. The eye point lies on the line from the view position through the screen centre:
    // position 0, centre 2 and ratio 3 put it at 6, and ratio 1 puts it on the centre itself.
    double ratio = (eyeToFocus / focusDepthRatio) / (perspectiveScale != 0.0 ? perspectiveScale : 1.0);
    for (int i = 0; i < 3; ++i) {
        screenCentre[i] = s[i];
        eyePoint[i] = v[i] + (s[i] - v[i]) * ratio;
    }
}

const double* ViewManager::GetScreenCentre() {
    if (!focusValid) ComputeFocus();
    return focusAvailable ? screenCentre : nullptr;
}

const double* ViewManager::GetEyePoint() {
    if (!focusValid) ComputeFocus();
    return focusAvailable ? eyePoint : nullptr;
}

void ViewManager::ComputeCorners() {
    if (!geometryValid) ComputeGeometry();
    // The order is bottom left, top left, bottom right, top right. Corner k fills entry 2k on the
    // near plane and 2k + 1 on the far plane, so each pair spans one edge of the view volume.
    const double wx[4] = {0.0, 0.0, static_cast<double>(*width), static_cast<double>(*width)};
    const double wy[4] = {static_cast<double>(*height), 0.0, static_cast<double>(*height), 0.0};
    for (int k = 0; k < 4; ++k) {
        double glY = viewport[3] - wy[k];
        // Depth 1 is the far plane here, not "read the depth buffer".
        for (int d = 0; d < 2; ++d)
            gluUnProject(wx[k], glY, d, modelViewMatrix, projectionMatrix, viewport,
                         &corners[2 * k + d][0], &corners[2 * k + d][1], &corners[2 * k + d][2]);
    }
    // A takes three corners of the bottom face (near left, far left, far right), B three of the
    // top face (near left, near right, far left), both seen in x-y only. Their signs tell which
    // way each face winds.
    determinantA = TwiceArea(corners[0], corners[1], corners[5]);
    determinantB = TwiceArea(corners[2], corners[6], corners[3]);
    cornersValid = true;
}

const double* ViewManager::GetCornerRay(int index) {
    if (index < 0 || index > 7) return nullptr;
    if (!cornersValid) ComputeCorners();
    return corners[index];
}

double ViewManager::GetVolumeDeterminantA() {
    if (!cornersValid) ComputeCorners();
    return determinantA;
}

double ViewManager::GetVolumeDeterminantB() {
    if (!cornersValid) ComputeCorners();
    return determinantB;
}

// Measures how far p lies along the line from the eye point to the screen centre, as a scene size
// per pixel. Eye at 0, centre at 2 and p at 4 on one axis, with view distance 2 and pixel size
// 0.01, give 8 / 4 * 0.01 = 0.02. It is negative behind the eye and 0 without a focus;
// ZoomWindowTool takes both as no zoom.
double ViewManager::DepthMeasure(const double p[3]) {
    const double* s = GetScreenCentre();
    const double* eye = GetEyePoint();
    double distance = GetViewDistance();
    if (!s || !eye || distance == 0.0) return 0.0;
    double dot = 0.0;
    for (int i = 0; i < 3; ++i) dot += (s[i] - eye[i]) * (p[i] - eye[i]);
    return dot / (distance * distance) * GetPixelSize();
}

float ViewManager::GetHeightExaggeration() { return heightExaggeration; }

void ViewManager::SetHeightExaggeration(float value) {
    // A NaN or infinite factor would leave every view without geometry.
    if (!std::isfinite(value)) {
        std::fprintf(stderr, "Height exaggeration must be a finite number\n");
        return;
    }
    heightExaggeration = value;
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    if (TclHost::Interp) EvalTclWords({"set", "heightExaggeration", text});
    // Posted after the new value is stored: views that receive it drop their caches in HandleEvent
    // and next compute with the new factor.
    WindowEventMediator().PostEvent(EventCode::ViewGeometryChanged());
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}

// The finite test is needed beside the sign test, as NaN compares false with everything and would
// pass the latter.
void ViewManager::SetFarDistance(double value) {
    // The view volume needs its far plane beyond the near one.
    if (!std::isfinite(value) || value <= 0.0) {
        std::fprintf(stderr, "Distance to the far plane must be a positive number\n");
        return;
    }
    farDistance = value;
    WindowEventMediator().PostEvent(EventCode::SceneChanged());
}

// Copies position, orientation and scale once and sets up no coupling; a part the other view lacks
// stays as it is here.
void ViewManager::CopyViewFrom(ViewManager* other) {
    if (!other || other == this) return;
    WindowPoseState* from = other->viewState;
    if (const float* p = from->GetPosition(PoseCurrentPosition))
        viewState->SetPosition(p[0], p[1], p[2], PoseCurrentPosition);
    if (const Orientation* o = from->GetOrientation(PoseCurrentOrientation)) {
        Orientation copy = *o;
        viewState->SetOrientation(&copy, PoseCurrentOrientation);
    }
    viewState->SetScale(from->GetScale(PoseCurrentScale), PoseCurrentScale);
    currentBuffer = GL_BACK;
    eyeBuffer = GL_FRONT;
}

// Any earlier lock is released first, so a null object, or one without a state, simply unlocks.
// Flags of -1 choose a default by whether the object has an orientation: without one there is no
// heading to follow.
void ViewManager::LockToObject(Object* object, int flags) {
    Unlock();
    PosableStateBase* target = object ? object->GetPosableState() : nullptr;
    if (!target) return;
    lockToObject->AddState(target);
    // Unlock takes out only the leader, so the view may still be in the coupling from an earlier
    // lock and must not be added twice.
    if (!lockToObject->GetTarget(0)) lockToObject->AddState(viewState);
    CouplingFlags f;
    if (flags != -1)
        f = static_cast<CouplingFlags>(flags);
    else if (target->GetOrientation(PoseCurrentOrientation))
        f = 0xa082a2a;  // forward, localized, relative heading, x, y, z and scale
    else
        f = 0x2002a2a;  // forward, relative x, y, z and scale
    lockToObject->Configure(f, nullptr);
}

// May be called with nothing locked: there is then no leader to remove.
void ViewManager::Unlock() {
    lockToObject->Suspend(0xa2a2a00);
    if (PosableStateBase* leader = lockToObject->GetSource(-1)) lockToObject->RemoveState(leader);
}

bool ViewManager::IsLockedToObject() { return lockToObject->GetSource(-1) != nullptr; }

void ViewManager::AttachParent(ViewManager* parent) {
    if (lockToParent && parent) lockToParent->AddState(parent->viewState);
}

void ViewManager::ParentLockAdd(uint32_t bits) {
    if (lockToParent) lockToParent->Configure(bits, nullptr);
}

void ViewManager::ParentLockRemove(uint32_t bits) {
    if (lockToParent) lockToParent->Suspend(bits);
}

uint32_t ViewManager::ParentLockFlags() {
    return lockToParent ? lockToParent->EffectiveMask(PoseForward | PoseReverse) : 0;
}

// With PoseForward in the mask this view's pose is pushed to the parent; without it the parent's
// pose is pulled into this view.
void ViewManager::CopyComponent(uint32_t mask) {
    if (!lockToParent) return;
    PosableStateBase* parentState = lockToParent->GetTarget(0);
    // The static cast holds because the constructor makes lockToParent as a ParentViewLock and as
    // nothing else; keep the two in step.
    auto* lock = static_cast<ParentViewLock*>(lockToParent);
    if (mask & PoseForward)
        lock->Propagate(viewState, mask, true);
    else if (parentState)
        lock->Propagate(parentState, mask, true);
    lockToParent->Configure(lockToParent->Flags(), nullptr);
}

void ViewManager::SetAnchorEnabled(bool enabled) {
    if (anchor) anchor->SetEnabled(enabled);
}

void ViewManager::SetAnchorMinimized(bool minimized) {
    if (anchor) anchor->SetMinimized(minimized);
}

// Only takes the anchor out of the parent's event chain; the view still owns it and deletes it in
// its destructor.
void ViewManager::DetachAnchor(ViewHost* parentWindow) {
    if (anchor && parentWindow) parentWindow->ViewMediator().Remove(anchor->AsInteractor(), -1);
}

void ViewManager::DrawAnchorIn(ViewHost* host) {
    if (anchor) anchor->DrawIn(host);
}

void ViewManager::MarkAnchorForPick() {
    if (anchor) anchor->MarkForPick();
}

// Answers 0 in every case, so the event also reaches the other views and interactors on the chain.
int ViewManager::HandleEvent(uint32_t code, InteractionEvent* event) {
    (void)event;
    if (code == EventCode::ViewGeometryChanged()) {
        focusValid = false;
        geometryValid = false;
        // The corners come from the same matrices (the exaggeration scales z).
        cornersValid = false;
    }
    return 0;
}

// Which state changed is ignored: the view and the perspective state feed the same matrices, so
// either drops the same caches. Nothing is recomputed here; the next getter does that.
void ViewManager::StateChanged(PosableStateBase* changed, PoseMask mask) {
    (void)changed;
    if (mask & PoseCurrentPosition) viewPositionValid = false;
    if (mask & 0xbf3f3f) {
        geometryValid = false;
        focusValid = false;
        cornersValid = false;
    }
    if (window && announce)
        window->ViewMediator().PostEvent(EventCode::ViewChanged(), reinterpret_cast<intptr_t>(this),
                                         static_cast<intptr_t>(mask));
}

// Only the end of a continuous change of the view state is posted; its start, and changes of the
// perspective state, pass silently.
void ViewManager::ContinuousChange(PosableStateBase* changed, bool active) {
    if (changed == viewState && !active && window)
        window->ViewMediator().PostEvent(EventCode::ViewChangeEnded(),
                                         reinterpret_cast<intptr_t>(this));
}

void ViewManager::RefreshPosableState(PosableStateBase* changed, int value) {
    (void)changed;
    (void)value;
    if (window) window->RebindViewState();
    if (anchor) anchor->RebindState();
}
