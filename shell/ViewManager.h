// ViewManager: the camera of one 3-D window.  It owns the window's view pose
// state and a "perspective" state, builds the projection for each eye (mono,
// quad-buffered stereo, side-by-side stereo) from a fixed model of a window
// onto the world, applies the view transform and the height exaggeration,
// caches the matrices and the geometry derived from them, converts between
// window pixels and world points, and couples the view to a parent window's
// view or to an object.
//
// The model, in screen units: the shorter side of the widget spans 1,100
// units, the eyes are 1,600 units in front of the screen plane and 120 apart
// in stereo, the centre of interest lies 500 units behind the screen plane,
// and the far plane 60,000 units beyond the near plane.  The view scale
// converts world units to screen units.
#ifndef KV_SHELL_VIEWMANAGER_H
#define KV_SHELL_VIEWMANAGER_H

#include <cstdint>

#include "core/Interactor.h"
#include "pose/PosableStateUser.h"

class InputMediator;
class ToglWindow;
class Window3D;
class Scene3D;
class ViewManager;
class PosableStateBase;
class WindowPoseState;
class PosableStateLock;
class WindowLock;
class Object;

// What the view manager and the picking code need of their 3-D window.
// Window3D implements it; the view manager never names the window class
// (the interactors that need the window itself ask AsWindow3D).
class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual ViewManager* GetViewManager() = 0;
    virtual Window3D* AsWindow3D() = 0;
    virtual ToglWindow* AsToglWindow() = 0;
    // The window's own mediator (ViewChanged, ViewChangeEnded go there).
    virtual InputMediator& ViewMediator() = 0;
    // The parent window, or null for the main window.
    virtual ViewHost* ParentView() = 0;
    // The window's position on the screen (Window3D::ScreenX/ScreenY).
    virtual int ViewScreenX(bool absolute) = 0;
    virtual int ViewScreenY(bool absolute) = 0;
    // The main window's width and height in pixels.
    virtual void MainWindowSize(int& width, int& height) = 0;
    // Window3D::PrepareForPick with the shifted pick kind.
    virtual void PreparePick(int kind) = 0;
    // The scene the window draws, or null.
    virtual Scene3D* ViewScene() = 0;
    // True when the view's perspective follows the window's place on the
    // screen, as if the screen were one window onto the world (the
    // "Subwindow Perspective Tracking" option).
    virtual bool PerspectiveFollowsWindow() { return false; }
    // Takes the view-state pointer again from the view manager, and lets
    // the widgets bind to it again (the view manager's refresh hook).
    virtual void RebindViewState() {}
};

// The marker of a view shown in other windows (WindowAnchor).  The view
// manager owns one when a factory is installed.
class ViewAnchor {
public:
    virtual ~ViewAnchor() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual void DrawIn(ViewHost* host) = 0;
    virtual void MarkForPick() = 0;
    virtual void RebindState() = 0;
    // The anchor's interactor part, for removal from a parent's mediator.
    virtual Interactor* AsInteractor() = 0;
};

// Draw buffers, as glDrawBuffer names them.
using DrawBuffer = uint32_t;

// The bounds and offsets of one eye's view volume (see Frustum).
struct FrustumSpec {
    double left, right, bottom, top, nearPlane, farPlane;
    double translate[3];  // applied after the perspective scale
};

class ViewManager : public Interactor, public PosableStateUser {
public:
    ViewManager(int* width, int* height, ViewHost* window, int* stereoFlag, int* sideBySideFlag);
    ~ViewManager() override;

    // Clears every record of the view, draws to the back buffer again, and
    // drops every coupling component.
    void Reset();

    // Sets up the projection of the eye that draws into buffer.
    void SetupProjection(DrawBuffer buffer, bool loadIdentity);
    void SetupProjectionForCurrentBuffer(bool loadIdentity);
    // Applies the view transform and the height exaggeration to the
    // projection; with cache the matrices are kept for Project/Unproject.
    void ApplyViewTransform(bool cache);
    void BeginPickTransform(bool loadIdentity);
    void EndPickTransform();

    // Window point {x, y, depth} to world; a depth outside [0, 1) reads the
    // depth buffer and writes the depth found back.  False where nothing is
    // drawn.
    bool Unproject(double point[3], double out[3]);
    // World point to window point (y down).
    bool Project(const double point[3], double out[3]);

    // Cached queries, computed on demand.
    const int* GetViewport(bool compute);
    double GetViewDistance();
    double GetPixelSize();
    double GetGeometryRatioA();
    double GetGeometryRatioB();
    const double* GetViewPosition();
    const double* GetScreenCentre();  // null when the centre cannot be unprojected
    const double* GetEyePoint();      // likewise
    const double* GetCornerRay(int index);
    double GetVolumeDeterminantA();
    double GetVolumeDeterminantB();
    double DepthMeasure(const double point[3]);

    // The height exaggeration shared by every window's view.
    static float GetHeightExaggeration();
    static void SetHeightExaggeration(float value);
    void SetFarDistance(double value);
    double GetFarDistance() const { return farDistance; }

    void CopyViewFrom(ViewManager* other);

    // Couplings.
    void LockToObject(Object* object, int flags);
    void Unlock();
    bool IsLockedToObject();
    void AttachParent(ViewManager* parent);
    void ParentLockAdd(uint32_t bits);
    void ParentLockRemove(uint32_t bits);
    uint32_t ParentLockFlags();
    void CopyComponent(uint32_t mask);

    // The anchor.
    void SetAnchorEnabled(bool enabled);
    void SetAnchorMinimized(bool minimized);
    void DetachAnchor(ViewHost* parentWindow);
    void DrawAnchorIn(ViewHost* host);
    void MarkAnchorForPick();
    ViewAnchor* GetAnchor() const { return anchor; }

    // Drops the cached viewport and geometry (window reshape).
    void InvalidateGeometry();
    // Drops the cached focus (screen centre, eye point).
    void InvalidateFocus();
    // The matrices cached by ApplyViewTransform no longer hold (the window's
    // EndView): the next geometry takes them afresh.
    void InvalidateMatrices() { matricesValid = false; }

    // Interactor: ViewGeometryChanged drops the geometry; answers 0.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // PosableStateUser.
    void StateChanged(PosableStateBase* changed, PoseMask mask) override;
    void ContinuousChange(PosableStateBase* changed, bool active) override;
    void RefreshPosableState(PosableStateBase* changed, int value) override;

    WindowPoseState* GetViewState() const { return viewState; }
    WindowPoseState* GetPerspectiveState() const { return perspectiveState; }
    PosableStateLock* GetObjectLock() const { return lockToObject; }
    WindowLock* GetParentLock() const { return lockToParent; }
    ViewHost* GetWindow() const { return window; }

    // The pure arithmetic of Frustum: the volume of an eye at (ex, ey, ez)
    // for a widget of width x height; stereoSideBySide halves the aspect.
    // moveWithWindow gives the window centre's offset (dx, dy) from the main
    // window's centre and the main window's size.
    struct MoveWithWindow {
        bool enabled = false;
        double dx = 0, dy = 0;
        double mainWidth = 0, mainHeight = 0;
    };
    static FrustumSpec ComputeFrustum(double ex, double ey, double ez, int width, int height,
                                      bool stereoSideBySide, double screenHalfSize,
                                      double farDistance, double focusDepth,
                                      const MoveWithWindow& move);
    // The viewport of buffer (x, y, w, h); false when the buffer keeps the
    // current viewport.  Also the eye's x offset and its front buffer.
    static bool EyeViewport(DrawBuffer buffer, int width, int height, bool sideBySide,
                            double eyeHalfSeparation, int viewport[4], double& eyeX,
                            DrawBuffer& eyeBuffer);

    // The factory of anchors (WindowAnchor installs it); none: no anchor.
    static ViewAnchor* (*AnchorFactory)(ViewManager* viewManager, ViewHost* window);

    // Screen-model constants.
    static constexpr double DefaultFocusDepth = 500.0;
    static constexpr double DefaultEyeToFocus = 2100.0;
    static constexpr double DefaultEyeDistance = 1600.0;
    static constexpr double DefaultFarDistance = 60000.0;
    static constexpr double DefaultScreenHalfSize = 550.0;
    static constexpr double DefaultEyeHalfSeparation = 60.0;

private:
    void Frustum(double ex, double ey, double ez, bool loadIdentity);
    void ComputeGeometry();
    void ComputeCorners();
    void ComputeFocus();
    bool IsStereoSideBySide() const;

    WindowPoseState* viewState = nullptr;
    bool matricesValid = false;
    ViewHost* window;
    WindowPoseState* perspectiveState = nullptr;
    WindowLock* lockToParent = nullptr;
    PosableStateLock* lockToObject = nullptr;
    double focusDepth = DefaultFocusDepth;
    double eyeToFocus = DefaultEyeToFocus;
    double focusDepthRatio = 500.0;
    double eyeDistance = DefaultEyeDistance;
    double farDistance = DefaultFarDistance;
    double screenHalfSize = DefaultScreenHalfSize;
    double perspectiveScale = 1.0;
    double eyeHalfSeparation = DefaultEyeHalfSeparation;
    int* width;
    int* height;
    double corners[8][3] = {};
    bool cornersValid = false;
    double determinantA = 0, determinantB = 0;
    double viewPosition[3] = {};
    bool viewPositionValid = false;
    bool geometryValid = false;
    double projectionMatrix[16] = {};
    double modelViewMatrix[16] = {};
    int viewport[4] = {};
    bool viewportValid = false;
    DrawBuffer currentBuffer;
    DrawBuffer eyeBuffer;
    double viewDistance = 0;
    double pixelSize = 0;
    bool focusValid = false;
    bool focusAvailable = false;
    double screenCentre[3] = {};
    double eyePoint[3] = {};
    ViewAnchor* anchor = nullptr;
    int* stereoFlag;
    int* sideBySideFlag;
    bool announce = false;  // false while the constructor runs
};

#endif
